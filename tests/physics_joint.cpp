/*
 * Tests a joint that brakes a ball's spin, and the base class that ties a C++ joint object to the
 * physics world. The fixture puts one ball in a world without gravity; a test sets its spin, runs
 * a single step, then reads both the constraint row the joint submitted and the spin that is left.
 * Later tests roll a ball on a floor and count destructor runs to settle who deletes a joint.
 * Gravity is shared between tests, so it has to be set before stepping.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "joint/DryRollingFriction.h"
#include "physics/NewtonInternal.h"
#include "tests/physics_support.h"

using namespace physics_test;

namespace {

// A free ball of the game's size in empty space: only the joint acts on it.
class JointTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Other tests leave their own gravity behind in this shared array, so it is cleared before
        // each fixture test.
        gravity[0] = gravity[1] = gravity[2] = 0.0f;
        ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.0f);
    }
    void TearDown() override { NewtonDestroy(world); }

    void spin(float x, float y, float z) {
        float w[3] = {x, y, z};
        NewtonBodySetOmega(ball, w);
    }
    // Looks at the first joint in the world, so it suits tests with a single joint; at() throws if
    // there is none.
    const NewtonJoint& kitJoint() const { return *world->joints.at(0); }
    // The world's steps are 1/60 s long; an update of that length is one step.
    void step() { NewtonUpdate(world, h); }

    static constexpr float h = 1.0f / 60.0f;

    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    NewtonBody* ball = nullptr;
};

} // namespace

TEST_F(JointTest, BrakesFastSpinWithBoundedTorqueAndDampsSlowSpin) {
    struct Case {
        float w[3];
        int rows;
        float axis[3];
        // What would stop the spin within one step, -|w| / h: for (3,4,0) the speed is 5, giving
        // -300.
        float acceleration;
        float after[3];
    };
    // T = 0.256 x 0.4 x 5.2 = 0.53248; a row takes at most T h / I off the spin.
    const float brake = 0.53248f * h / 0.256f;
    const Case cases[] = {
        {{3, 4, 0}, 1, {0.6f, 0.8f, 0}, -5 / h, {0.6f * (5 - brake), 0.8f * (5 - brake), 0}},
        {{0, 0, -2}, 1, {0, 0, -1}, -2 / h, {0, 0, -(2 - brake)}},
        {{0.1f, 0, 0}, 0, {}, 0, {0.02f, 0, 0}},
        {{0.05f, 0, 0}, 0, {}, 0, {0.01f, 0, 0}},
        {{0, 0, 0}, 0, {}, 0, {0, 0, 0}},
    };
    new DryRollingFriction(ball, 0.4f, 5.2f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w[0] << " " << c.w[1] << " " << c.w[2]);
        spin(c.w[0], c.w[1], c.w[2]);
        step();
        const NewtonJoint& joint = kitJoint();
        ASSERT_EQ(joint.rowCount, c.rows);
        // Slow spins get no row. They are damped to a fifth instead, so there is no axis or limit
        // to compare.
        if (c.rows) {
            const NewtonJointRow& row = joint.rows[0];
            for (int k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(row.axis[k], c.axis[k]);
            EXPECT_EQ(row.relativeAngle, 0.0f);
            EXPECT_FLOAT_EQ(row.acceleration, c.acceleration);
            EXPECT_FLOAT_EQ(row.minFriction, -0.53248f);
            EXPECT_FLOAT_EQ(row.maxFriction, 0.53248f);
        }
        std::vector<float> w = omega(ball);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(w[k], c.after[k], 1e-5f);
    }
}

TEST_F(JointTest, SlowSpinFallsByFifthsAndRowsLastOneStep) {
    new DryRollingFriction(ball, 0.4f, 5.2f);
    // A fast step first leaves one row behind; the slow steps after it must report zero rows, not
    // that old one.
    spin(0.0f, 5.0f, 0.0f);
    step();
    ASSERT_EQ(kitJoint().rowCount, 1);
    spin(0.0f, 0.1f, 0.0f);
    for (float expected : {0.02f, 0.004f, 0.0008f}) {
        step();
        EXPECT_EQ(kitJoint().rowCount, 0);
        EXPECT_NEAR(omega(ball)[1], expected, 1e-7f);
    }
}

TEST_F(JointTest, StopsTheSpinInOneStepWhenTheLimitAllows) {
    // The bound is now 0.256 x 0.4 x 1000 = 102.4, enough to take 6.7 off the spin in a step. Only
    // 2 is there to remove, and the spin must end at zero without reversing.
    new DryRollingFriction(ball, 0.4f, 1000.0f);
    spin(0.0f, 0.0f, 2.0f);
    step();
    EXPECT_NEAR(omega(ball)[2], 0.0f, 1e-4f);
}

TEST_F(JointTest, KeepsTheBoundOfTheInertiaItWasMadeWith) {
    NewtonBody* bare = staticBody(world, NewtonCreateSphere(world, 0.4f, 0.4f, 0.4f, nullptr));
    new DryRollingFriction(bare, 0.4f, 5.2f); // no mass yet: the bound is zero for good
    // The same inertia as the fixture's ball, but set after the joint was made. Had the joint
    // picked it up, the step would take 0.0347 off the spin, far beyond the tolerance below.
    NewtonBodySetMassMatrix(bare, 4.0f, 0.256f, 0.256f, 0.256f);
    NewtonBodySetAutoFreeze(bare, 0);
    float w[3] = {5.0f, 0.0f, 0.0f};
    NewtonBodySetOmega(bare, w);
    step();
    EXPECT_NEAR(omega(bare)[0], 5.0f, 1e-5f);
}

TEST(RollingFriction, SlowsABallRollingOnTheFloor) {
    gravity[0] = gravity[1] = 0.0f;
    gravity[2] = -19.6f;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    int id = NewtonMaterialGetDefaultGroupID(world);
    NewtonMaterialSetDefaultFriction(world, id, id, 2.0f, 0.5f);
    staticBody(world, gridTree(world, 20, 40.0f));
    NewtonBody* ball = makeBall(world, 0.4f, -10.0f, 0.0f, 0.4f);
    new DryRollingFriction(ball, 0.4f, 5.2f);
    float v[3] = {2.0f, 0.0f, 0.0f}, w[3] = {0.0f, 5.0f, 0.0f};
    NewtonBodySetVelocity(ball, v);
    // 5 rad/s times the radius 0.4 equals the speed of 2, so the ball rolls from the start and
    // friction has no slip to remove.
    NewtonBodySetOmega(ball, w);
    for (int i = 0; i < 180; ++i)
        NewtonUpdate(world, 1.0f / 60.0f);
    // The braking torque T acting on a rolling solid ball: a = T / (1.4 m r).
    float expected = 2.0f - 0.53248f / (1.4f * 4.0f * 0.4f) * 3.0f;
    // The loss is about 0.238 m/s^2 over 3 s, which leaves roughly 1.29 of the 2 m/s.
    EXPECT_NEAR(velocity(ball)[0], expected, 0.03f * expected);
    NewtonDestroy(world);
}

namespace {

int destroyed = 0;

// Submits no rows, so it has no effect on the ball; it exists to count its own destruction.
struct CountedJoint : NewtonCustomJoint {
    explicit CountedJoint(const NewtonBody* body) : NewtonCustomJoint(1, body, nullptr) {}
    ~CountedJoint() override { ++destroyed; }
    void SubmitConstrainst() override {}
    const NewtonJoint* kitJoint() const { return userJoint; }
};

} // namespace

TEST(CustomJoint, TheKitDeletesItAndDeletingItDetachesIt) {
    gravity[2] = 0.0f;
    destroyed = 0;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    NewtonBody* ball = makeBall(world, 0.4f, 0.0f, 0.0f, 0.0f);

    auto* first = new CountedJoint(ball);
    EXPECT_EQ(NewtonJointGetUserData(first->kitJoint()), first);
    delete first;
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(world->joints.empty());
    // The world must have forgotten the deleted joint, or this step would call into freed memory.
    NewtonUpdate(world, 0.01f);

    auto* second = new CountedJoint(ball);
    // Destroying the kit's joint also deletes the C++ object, so second dangles from here on and
    // must not be deleted again.
    NewtonDestroyJoint(world, second->kitJoint());
    EXPECT_EQ(destroyed, 2);

    // The pointer is dropped on purpose: destroying the world deletes the joints still in it.
    new CountedJoint(ball);
    NewtonDestroy(world);
    EXPECT_EQ(destroyed, 3);
}
