#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/Controller.h"
#include "model/OBJModel.h"
#include "platform/Bundle.h"
#include "platform/Controls.h"
#include "play_ball.h"
#include "play_support.h"
#include "tests/support/PlainControls.h"

namespace {

void setBallMatrix(float x, float y, float z) {
    float m[16];
    std::copy(initialBallMatrix, initialBallMatrix + 16, m);
    m[12] = x, m[13] = y, m[14] = z;
    NewtonBodySetMatrix(ballBody, m);
}

float ballHeight() {
    float m[16];
    NewtonBodyGetMatrix(ballBody, m);
    return m[14];
}

class World : public testing::Test {
  protected:
    TempFolder folder;
    Controller controller;
    PlainCheckBox reflect, shadow, ams;
    PlainSlider sensitivity, speed;
    PlainTextField rate, status;

    void SetUp() override {
        Bundle::main().setResourcePath(folder.path.string()); // no puzzle2.obj here
        model = play_test::flatFloor(10);
        nWorld = nullptr;
        ballBody = nullptr;
        std::fill(gravity, gravity + 3, 0.0f);
        world_time = 0, diff = 0, fps = 100;
        center[0] = center[1] = -1;
        amsX = amsY = 0;
        tw.reset();
        sensitivity.value = 60;
        speed.value = 1;
        controller.reflectCheck = &reflect;
        controller.shadowCheck = &shadow;
        controller.amsCheck = &ams;
        controller.sensitivitySlider = &sensitivity;
        controller.speedSlider = &speed;
        controller.fpsText = &rate;
        controller.statusText = &status;
        controller.initScene();
    }
    void TearDown() override {
        tw.reset();
        NewtonDestroy(nWorld);
        nWorld = nullptr;
        ballBody = nullptr;
        model.reset();
    }
    // Steps the world directly, as doPhysics would with that step length.
    void step(float seconds, int times = 1) {
        for (int i = 0; i < times; ++i)
            NewtonUpdate(nWorld, seconds);
    }
    static constexpr float h = 1.0f / 60.0f; // one world step
};

TEST_F(World, BallHasMassInertiaAndStartPose) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(ballBody, &mass, &ixx, &iyy, &izz);
    EXPECT_FLOAT_EQ(mass, 4.0f);
    for (float i : {ixx, iyy, izz})
        EXPECT_FLOAT_EQ(i, 0.256f);
    float m[16];
    NewtonBodyGetMatrix(ballBody, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], initialBallMatrix[i]) << i;
}

TEST_F(World, ExistingModelIsUsedAndNotReadAgain) {
    // The bundle has no maze, so a read would have left an empty model and no floor.
    EXPECT_EQ(model->faceCount, 2);
    gravity[2] = -19.6f;
    step(1.0f / 60, 120);
    EXPECT_NEAR(ballHeight(), radius, 0.05f);
    EXPECT_NEAR(ball[2], radius, 0.05f);
}

TEST_F(World, ForceIsMassTimesGravity) {
    setBallMatrix(0, 0, 5); // in the air
    float v[3];
    step(h);
    NewtonBodyGetVelocity(ballBody, v);
    EXPECT_NEAR(v[2], 0, 1e-5) << "gravity still zero adds nothing";

    gravity[2] = -19.6f; // a force of (0, 0, -78.4) on 4 kg
    step(h);
    NewtonBodyGetVelocity(ballBody, v);
    EXPECT_NEAR(v[2], -19.6f * h, 1e-4);
    EXPECT_NEAR(v[0], 0, 1e-6);
}

TEST_F(World, JointBrakesWithTheBallsInertia) {
    // Made after the mass: the braking torque is I r c, so one step of h slows
    // the spin by r c h (0.0347 at h = 1/60); made before, it would not brake.
    setBallMatrix(0, 0, 5);
    const float omega[3] = {5, 0, 0};
    NewtonBodySetOmega(ballBody, omega);
    step(h);
    float after[3];
    NewtonBodyGetOmega(ballBody, after);
    EXPECT_NEAR(after[0], 5 - 0.4f * 5.2f * h, 1e-3);
}

TEST(Callbacks, TransformCopiesOnlyThePosition) {
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);
    std::fill(ball, ball + 3, -1.0f);
    PhysicsSetTransform(nullptr, m);
    EXPECT_EQ(ball[0], 12);
    EXPECT_EQ(ball[1], 13);
    EXPECT_EQ(ball[2], 14);
}

TEST_F(World, FirstStepIsOfLengthZeroAndShowsTheRate) {
    setBallMatrix(0, 0, 5);
    controller.doPhysics();
    EXPECT_EQ(rate.text, "100.00 fps");
    EXPECT_FLOAT_EQ(fps, 100);
    EXPECT_EQ(diff, 0);
    EXPECT_NE(world_time, 0);
    EXPECT_FLOAT_EQ(ballHeight(), 5);
    EXPECT_NE(center[0], -1);
    EXPECT_NEAR(
        std::sqrt(gravity[0] * gravity[0] + gravity[1] * gravity[1] + gravity[2] * gravity[2]),
        19.6f, 1e-3);

    controller.doPhysics();
    EXPECT_GT(diff, 0);
    EXPECT_TRUE(std::isfinite(fps));
    EXPECT_EQ(rate.sets, 2);
    // The world takes its steps as the measured time adds up to them.
    EXPECT_TRUE(runEventsUntil([&] {
        controller.doPhysics();
        return ballHeight() < 5;
    }));
}

TEST_F(World, FallResetBelowMinusFiveOnly) {
    controller.doPhysics();
    speed.value = 0; // steps of length zero leave the ball where it is put
    setBallMatrix(1, 2, -5);
    controller.doPhysics();
    EXPECT_FLOAT_EQ(ballHeight(), -5);

    const float velocity[3] = {0, 0, -3};
    NewtonBodySetVelocity(ballBody, velocity);
    setBallMatrix(1, 2, -5.01f);
    controller.doPhysics();
    float m[16];
    NewtonBodyGetMatrix(ballBody, m);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], initialBallMatrix[i]) << i;
    float v[3];
    NewtonBodyGetVelocity(ballBody, v);
    EXPECT_FLOAT_EQ(v[2], -3) << "the ball keeps its velocity";
}

TEST_F(World, SensorModeWithoutTheToolIsToldAndTheMouseSteers) {
    // No tool in this bundle: one log line, the panel says so, the box clears.
    ams.on = 1;
    testing::internal::CaptureStderr();
    controller.doPhysics();
    controller.doPhysics();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_EQ(tw, nullptr);
    EXPECT_EQ(ams.on, 0);
    EXPECT_EQ(status.text, "Tilt sensor stopped: the sensor tool amstracker is missing");
}

TEST_F(World, SensorModeRunsTheToolWhileTickedAndTellsWhyItEnded) {
    const std::string pidFile = folder.file("pid");
    writeScript(folder.file("amstracker"),
                "echo $$ >> " + pidFile +
                    "\necho 'amstracker: warming up'\necho '3 -1.5 9.8'\n"
                    "read line < " +
                    folder.file("stop") +
                    "\necho 'amstracker: warming up'\n"
                    "echo 'amstracker: the accelerometer was disconnected'\nexit 1\n");
    ::mkfifo(folder.file("stop").c_str(), 0600);
    auto pids = [&] {
        std::vector<int> all;
        std::ifstream in(pidFile);
        for (int pid; in >> pid;)
            all.push_back(pid);
        return all;
    };
    ams.on = 1;
    testing::internal::CaptureStderr();
    controller.doPhysics();
    ASSERT_TRUE(runEventsUntil([&] { return amsX == 3; }));
    for (int i = 0; i < 200; ++i)
        controller.doPhysics(); // tx = -0.6, ty = -0.3 at divisor 50
    EXPECT_NEAR(gravity[0], -0.59860f, 1e-4);
    EXPECT_NEAR(gravity[1], -0.29930f, 1e-4);
    EXPECT_NEAR(gravity[2], -19.58857f, 1e-4);

    // Off: the tool is ended. On again: a new one, from no reading.
    ams.on = 0;
    controller.doPhysics();
    ASSERT_EQ(pids().size(), 1u);
    EXPECT_TRUE(runEventsUntil([&] { return ::kill(pids()[0], 0) != 0; }));
    ams.on = 1;
    controller.doPhysics();
    EXPECT_EQ(amsX, 0);
    ASSERT_TRUE(runEventsUntil([&] { return amsX == 3; }));

    // The tool says why it stops and ends: told once in the log, the panel says why,
    // and the mouse steers again.
    std::ofstream(folder.file("stop")) << "go\n";
    ASSERT_TRUE(runEventsUntil([&] { return ams.on == 0; }));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status.text, "Tilt sensor stopped: the accelerometer was disconnected");
    EXPECT_EQ(log, "amstracker: warming up\namstracker: the accelerometer was disconnected\n");
    controller.doPhysics();
    EXPECT_EQ(tw, nullptr);
}
} // namespace
