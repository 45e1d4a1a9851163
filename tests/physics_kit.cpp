/*
 * Drives a physics world through its C interface and checks what a caller relies on: fixed steps
 * with carried-over time, callbacks, contacts, resting bodies and the pose handed out for drawing.
 * The callbacks are plain functions with no context argument, so they record into the global seen,
 * which the fixture resets before each test. Tests that try several settings build a fresh World
 * per case but keep sharing seen and gravity, and must reset what they compare.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "tests/physics_support.h"

using namespace physics_test;

namespace {

// Owns a world for the length of a scope. The conversion lets it be passed straight to the kit's
// functions; a copy would destroy the same world twice.
struct World {
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    ~World() { NewtonDestroy(world); }
    operator const NewtonWorld*() const { return world; }
};

// Advances in updates of the given length. The small margin keeps rounding in the running sum from
// adding one update too many.
void step(const NewtonWorld* world, float seconds, float each = 1.0f / 60.0f) {
    for (float t = 0; t < seconds - 1e-6f; t += each)
        NewtonUpdate(world, each);
}

// What the callbacks saw, checked after the update.
struct Seen {
    // Set by update() below, not by NewtonUpdate itself, so allInside means something only in
    // tests that advance the world through update().
    bool inUpdate = false;
    bool allInside = true;
    bool allOnCaller = true;
    std::thread::id caller;
    int forces = 0, transforms = 0, contacts = 0, joints = 0;
    // The step length seen at each joint callback, one entry per call.
    std::vector<float> jointSteps;
    int contactResult = 1;
    float fastestApproach = 0.0f;
    float lastMatrix[16] = {};
    // Both flags latch: a single call outside an update or on another thread leaves them false
    // until seen is reset.
    void note() {
        allInside = allInside && inUpdate;
        allOnCaller = allOnCaller && std::this_thread::get_id() == caller;
    }
};
Seen seen;

void countForce(const NewtonBody* body) {
    seen.note();
    ++seen.forces;
    // This callback takes the place of the plain gravity one on the body, so it has to apply
    // gravity itself or the ball would hang in the air.
    applyGravity(body);
}
void countTransform(const NewtonBody*, const float* matrix) {
    seen.note();
    ++seen.transforms;
    // Copied so that the test can read it after the update. When several bodies are watched, the
    // last one reported wins.
    std::copy(matrix, matrix + 16, seen.lastMatrix);
}
int countContact(const NewtonMaterial* material, const NewtonContact* contact) {
    seen.note();
    ++seen.contacts;
    seen.fastestApproach =
        std::max(seen.fastestApproach, NewtonMaterialGetContactNormalSpeed(material, contact));
    // 1 keeps the contact and 0 drops it, letting the bodies pass through each other.
    return seen.contactResult;
}
void countJoint(const NewtonJoint* joint) {
    seen.note();
    ++seen.joints;
    // The joint's user data must already hold its body, since that is the way from here to the
    // world. No row is submitted, so the joint does not disturb the motion.
    seen.jointSteps.push_back(NewtonGetTimeStep(
        NewtonBodyGetWorld(static_cast<const NewtonBody*>(NewtonJointGetUserData(joint)))));
}

void update(const NewtonWorld* world, float seconds) {
    seen.inUpdate = true;
    NewtonUpdate(world, seconds);
    seen.inUpdate = false;
}

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears the latched flags and counters of the previous test; gravity is restored because
        // several tests change it.
        seen = Seen{};
        seen.caller = std::this_thread::get_id();
        gravity[0] = gravity[1] = 0.0f;
        gravity[2] = -9.8f;
    }
    // Must stay declared before id, whose initializer already uses the world.
    World world;
    int id = NewtonMaterialGetDefaultGroupID(world);
};

} // namespace

TEST_F(KitTest, BodyWithoutMassNeverMoves) {
    NewtonBody* floor = staticBody(world, gridTree(world, 4, 10.0f));
    NewtonBody* loose = staticBody(world, NewtonCreateSphere(world, 0.4f, 0.4f, 0.4f, nullptr));
    float matrix[16];
    translation(matrix, 3.0f, 0.0f, 2.0f);
    NewtonBodySetMatrix(loose, matrix);
    NewtonBodySetForceAndTorqueCallback(loose, applyGravity);
    float push[3] = {1.0f, 0.0f, 0.0f};
    NewtonBodySetVelocity(loose, push);
    // A ball with mass serves as the control: it falls 0.1 to the floor in the same second, so the
    // world was really running.
    NewtonBody* ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.5f);
    step(world, 1.0f);

    EXPECT_EQ(position(loose), (std::vector<float>{3.0f, 0.0f, 2.0f}));
    EXPECT_EQ(position(floor), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(position(ball)[2], 0.4f, 0.01f); // it rests on the floor
}

TEST_F(KitTest, CallbacksRunInsideUpdateOnTheCallersThread) {
    staticBody(world, gridTree(world, 4, 10.0f));
    // Starts 0.05 above contact, which takes about 0.1 s to fall, so it lands well within the 30
    // updates.
    NewtonBody* ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.45f);
    NewtonBodySetForceAndTorqueCallback(ball, countForce);
    NewtonBodySetTransformCallback(ball, countTransform);
    NewtonMaterialSetCollisionCallback(world, id, id, nullptr, nullptr, countContact, nullptr);
    NewtonJoint* joint = NewtonConstraintCreateUserJoint(world, 1, countJoint, ball, nullptr);
    NewtonJointSetUserData(joint, ball);

    std::thread([] { seen.caller = std::this_thread::get_id(); }).join();
    seen.caller = std::this_thread::get_id();
    for (int i = 0; i < 30; ++i)
        update(world, 1.0f / 60.0f);

    EXPECT_EQ(seen.forces, 30); // one fixed step each
    EXPECT_EQ(seen.joints, 30);
    EXPECT_GT(seen.transforms, 0);
    EXPECT_GT(seen.contacts, 0);
    EXPECT_TRUE(seen.allInside);
    EXPECT_TRUE(seen.allOnCaller);
}

TEST_F(KitTest, UpdatesRunWholeFixedStepsAndCarryTheRest) {
    struct Case {
        float update;
        int steps; // with what earlier updates left over
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The order matters, as time is carried along. 0.01 gives no step; another 0.01 makes 0.02,
    // one step with 0.0033 left; 0.05 then gives three and leaves 0.0033 again. The rejected and
    // the cut updates keep that rest, which is why the final 0.014, shorter than a step by itself,
    // still completes one.
    const Case cases[] = {
        {0.01f, 0}, {0.01f, 1},  {0.05f, 3}, {0.0f, 0},         {-0.01f, 0},
        {nan, 0},   {inf, 0},    {-inf, 0},  {1.0f / 60.0f, 1}, {5.0f, 60}, // cut to one second
        {3.0f, 60}, {0.014f, 1},
    };
    NewtonBody* ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.0f);
    NewtonBodySetForceAndTorqueCallback(ball, countForce);
    NewtonJoint* joint = NewtonConstraintCreateUserJoint(world, 1, countJoint, ball, nullptr);
    NewtonJointSetUserData(joint, ball);
    // Has to start before the first bad update, or its message would be missed.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        seen.forces = 0;
        seen.jointSteps.clear();
        update(world, c.update);
        SCOPED_TRACE(c.update);
        EXPECT_EQ(seen.forces, c.steps);
        ASSERT_EQ(static_cast<int>(seen.jointSteps.size()), c.steps);
        for (float each : seen.jointSteps)
            EXPECT_FLOAT_EQ(each, 1.0f / 60.0f);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // One line for each kind of message: NaN, the infinities and the second cut, at 3 s, add
    // nothing.
    EXPECT_EQ(log, "Physics: ignored a world step of -0.01 s\n"
                   "Physics: a world step of 5 s is cut to 1 s\n");
    EXPECT_FLOAT_EQ(NewtonGetTimeStep(world), 1.0f / 60.0f);
}

TEST_F(KitTest, ForcesLastOneStep) {
    gravity[0] = 2.0f; // 2 m/s^2 sideways, nothing else
    gravity[2] = 0.0f;
    NewtonBody* ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.0f, 2.0f);
    float stray[3] = {1000.0f, 0.0f, 0.0f};
    NewtonBodyAddForce(ball, stray); // outside the force callback: not part of any step
    NewtonUpdate(world, 0.05f);      // three steps
    // Three steps at 2 m/s^2 give 2 * 3 / 60 = 0.1; the stray force of 1000 would show at once.
    EXPECT_NEAR(velocity(ball)[0], 0.1f, 1e-5f);
    NewtonUpdate(world, 0.01f);
    NewtonUpdate(world, 0.01f); // one more
    // Two updates of 0.01 complete one step between them, adding 2 / 60. Force kept from an
    // earlier step would make it more.
    EXPECT_NEAR(velocity(ball)[0], 0.1f + 2.0f / 60.0f, 1e-5f);
}

TEST_F(KitTest, ContactCallbackResultKeepsOrDropsTheContact) {
    for (int result : {1, 0}) {
        World local;
        seen.contactResult = result;
        seen.contacts = 0;
        int group = NewtonMaterialGetDefaultGroupID(local);
        NewtonMaterialSetCollisionCallback(local, group, group, nullptr, nullptr, countContact,
                                           nullptr);
        staticBody(local, gridTree(local, 4, 10.0f));
        NewtonBody* ball = makeBall(local, 0.4f, 0.0f, 0.0f, 1.0f);
        step(local, 1.5f);
        SCOPED_TRACE(result);
        // The callback has to be asked in both cases, or the fall through the floor would prove
        // nothing about its result.
        EXPECT_GT(seen.contacts, 0);
        if (result)
            EXPECT_NEAR(position(ball)[2], 0.4f, 0.01f);
        else
            EXPECT_LT(position(ball)[2], -2.0f);
    }
}

// Dropped without gravity from 40 heights a step's travel apart, so that the floor is
// met at every phase of a step: the contact reports the approach speed, and the ball
// comes back at the elasticity times it.
TEST_F(KitTest, EveryImpactReboundsAtTheElasticityWhateverItsPhaseInAStep) {
    gravity[2] = 0.0f;
    for (float approach : {1.0f, 2.0f, 3.0f, 5.5f, 10.0f}) {
        for (int k = 0; k < 40; ++k) {
            World local;
            int group = NewtonMaterialGetDefaultGroupID(local);
            NewtonMaterialSetDefaultFriction(local, group, group, 2.0f, 0.5f);
            NewtonMaterialSetDefaultElasticity(local, group, group, 0.2f);
            NewtonMaterialSetDefaultSoftness(local, group, group, 0.8f);
            NewtonMaterialSetCollisionCallback(local, group, group, nullptr, nullptr, countContact,
                                               nullptr);
            staticBody(local, gridTree(local, 4, 10.0f));
            // The gap is 0.05 plus k fortieths of one step's travel. At 3 m/s a step covers 0.05,
            // so k = 20 starts the ball 0.075 above contact.
            const float height = 0.45f + approach / 60.0f * static_cast<float>(k) / 40.0f;
            NewtonBody* ball = makeBall(local, 0.4f, 0.0f, 0.0f, height);
            float down[3] = {0.0f, 0.0f, -approach};
            NewtonBodySetVelocity(ball, down);
            // The largest speed is kept across worlds, so it must restart for each drop.
            seen.fastestApproach = 0.0f;
            step(local, 0.5f);
            SCOPED_TRACE(testing::Message() << approach << " m/s from " << height);
            EXPECT_NEAR(seen.fastestApproach, approach, 0.01f * approach);
            // Without gravity the speed after the bounce stays constant, so it can be read long
            // after the impact.
            EXPECT_NEAR(velocity(ball)[2] / approach, 0.2f, 0.02f);
        }
    }
}

TEST_F(KitTest, OnlyABallWithAutoFreezeOffFeelsANewForceAfterResting) {
    for (int autoFreeze : {0, 1}) {
        World local;
        // The first pass leaves the sideways pull on; the second must come to rest without it.
        gravity[0] = 0.0f;
        staticBody(local, gridTree(local, 4, 10.0f));
        NewtonBody* ball = makeBall(local, 0.4f, 0.0f, 0.0f, 0.4f);
        NewtonBodySetAutoFreeze(ball, autoFreeze);
        step(local, 4.0f);
        gravity[0] = 3.0f;
        step(local, 0.5f);
        SCOPED_TRACE(autoFreeze);
        // Half a second at 3 m/s^2 moves a rolling ball about 0.27, while a frozen one stays at 0,
        // so 0.1 tells them apart.
        EXPECT_EQ(position(ball)[0] > 0.1f, autoFreeze == 0);
    }
}

namespace {

void drift(NewtonBody* body, float vx) {
    float v[3] = {vx, 0.0f, 0.0f};
    NewtonBodySetVelocity(body, v);
}

} // namespace

// Between steps the drawn pose moves on from the one before the last step
// toward the last one: it trails the true pose by one step and, once the body
// is under way, moves in every update, however short.
TEST_F(KitTest, TransformCallbackGetsThePoseBetweenTheLastTwoSteps) {
    gravity[2] = 0.0f;
    NewtonBody* ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.0f);
    NewtonBody* still = makeBall(world, 0.4f, 5.0f, 0.0f, 0.0f);
    // Moves but has no transform callback, so it must not add to the count.
    NewtonBody* unwatched = makeBall(world, 0.4f, -5.0f, 0.0f, 0.0f);
    drift(unwatched, 1.0f);
    // Turned a quarter about z: its x axis points along world y.
    float matrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    NewtonBodySetMatrix(ball, matrix);
    drift(ball, 1.0f);
    NewtonBodySetTransformCallback(ball, countTransform);
    NewtonBodySetTransformCallback(still, countTransform);
    // No step runs in an update of zero length, yet both watched bodies get their starting pose.
    NewtonUpdate(world, 0.0f);
    EXPECT_EQ(seen.transforms, 2) << "each is reported where it was put";

    const float h = 1.0f / 60.0f;
    NewtonUpdate(world, h); // the first step: drawn still where it was put
    float time = h;
    // From under a step to six steps long; even the longest must give a single callback, with the
    // final pose.
    for (float each : {h / 4, h / 4, h / 4, h / 2, 0.03f, h / 3, 0.1f}) {
        seen.transforms = 0;
        NewtonUpdate(world, each);
        time += each;
        SCOPED_TRACE(time);
        ASSERT_EQ(seen.transforms, 1) << "only the moving ball";
        // After n whole steps and a rest, the drawn pose is at (n - 1) h plus the rest, which is
        // time - h.
        const float expected[16] = {
            0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1 + std::max(0.0f, time - h), 2, 3, 1};
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(seen.lastMatrix[i], expected[i], 1e-5f) << i;
    }
    // The times add up to 10.38 steps, so the true pose is at 1 + 10 / 60, clear of any rounding
    // at a step boundary.
    EXPECT_NEAR(position(ball)[0], 1 + std::floor(time / h) * h, 1e-5f) << "the true pose";
}

TEST_F(KitTest, ABodyPutElsewhereIsDrawnThereWithNoSweepFromItsOldPlace) {
    gravity[2] = 0.0f;
    NewtonBody* ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.0f);
    NewtonBodySetTransformCallback(ball, countTransform);
    drift(ball, 10.0f);
    NewtonUpdate(world, 0.025f); // a step and a half
    // Half a step is left over, so the ball is drawn halfway between its start and its first step:
    // 0.083.
    ASSERT_NEAR(seen.lastMatrix[12], 10.0f * (0.025f - 1.0f / 60.0f), 1e-4f);

    float away[16];
    translation(away, -50.0f, 0.0f, 0.0f); // keeps its velocity
    NewtonBodySetMatrix(ball, away);
    // The carried 0.0083 and this 0.005 stay short of 0.0167, so no step runs and the pose must be
    // exactly the new place.
    NewtonUpdate(world, 0.005f); // not yet a whole step
    EXPECT_FLOAT_EQ(seen.lastMatrix[12], -50.0f);
    for (int i = 0; i < 4; ++i) {
        NewtonUpdate(world, 0.005f);
        // The next update does complete a step. Blending from the old place near 0 would put the
        // ball far above the upper bound.
        EXPECT_GE(seen.lastMatrix[12], -50.0f);
        EXPECT_LE(seen.lastMatrix[12], position(ball)[0]);
    }
}
