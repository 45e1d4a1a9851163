/*
 * Rolls and slides balls over triangle floors and compares the outcome with textbook mechanics.
 * Each test sets the shared gravity, builds a world with a static triangle tree, gives a ball its
 * speed and spin, runs a fixed number of updates and reads the final state, in some cases also the
 * extremes on the way. Helpers cover the repeated setups: a flat grid crossing, a tree made of
 * quads, and a ball that starts out rolling.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics_support.h"

using namespace physics_test;

namespace {

// The lowest and highest height of the ball's centre along the way, and its speed at the end.
struct Roll {
    float lowest, highest, speed;
};

// A ball rolling along +x without slipping over a finely split flat grid.
Roll rollAcrossGrid(bool flipped, bool ballFirst) {
    gravity[0] = gravity[1] = 0.0f;
    gravity[2] = -19.6f;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    NewtonBody* ball = nullptr;
    // The bodies are created in either order, since the result must not depend on which of the two
    // the world got first.
    if (ballFirst)
        ball = makeBall(world, 0.4f, -6.0f, 0.3f, 0.4f);
    staticBody(world, gridTree(world, 39, 20.0f, 0.0f, flipped)); // 3042 triangles
    if (!ballFirst)
        ball = makeBall(world, 0.4f, -6.0f, 0.3f, 0.4f);
    // Spin about +y carries the ball toward +x; 6 / 0.4 = 15 rad/s leaves the contact point at
    // rest.
    float v[3] = {6.0f, 0.0f, 0.0f}, w[3] = {0.0f, 6.0f / 0.4f, 0.0f};
    NewtonBodySetVelocity(ball, v);
    NewtonBodySetOmega(ball, w);
    // Starts beyond any height that can occur, so the first sample replaces both extremes.
    Roll roll{1e9f, -1e9f, 0.0f};
    // Two seconds at 6 m/s take the ball from x = -6 to 6, across more than twenty grid cells.
    for (int i = 0; i < 120; ++i) {
        NewtonUpdate(world, 1.0f / 60.0f);
        float z = position(ball)[2];
        roll.lowest = std::min(roll.lowest, z);
        roll.highest = std::max(roll.highest, z);
    }
    roll.speed = length(velocity(ball));
    NewtonDestroy(world);
    return roll;
}

} // namespace

TEST(Rolling, NoBumpsAtTriangleSeams) {
    for (bool flipped : {false, true}) {
        for (bool ballFirst : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "flipped " << flipped << " ball first " << ballFirst);
            Roll roll = rollAcrossGrid(flipped, ballFirst);
            // A centre that stays one radius up to within a millimetre means the ball neither
            // hopped nor sank at a seam.
            EXPECT_NEAR(roll.lowest, 0.4f, 0.001f);
            EXPECT_NEAR(roll.highest, 0.4f, 0.001f);
            EXPECT_NEAR(roll.speed, 6.0f, 0.01f);
        }
    }
}

TEST(Rolling, DownASlopeAsASolidBallDoes) {
    const float slope = std::tan(10.0f * static_cast<float>(M_PI) / 180.0f);
    gravity[0] = gravity[1] = 0.0f;
    gravity[2] = -9.8f;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    int id = NewtonMaterialGetDefaultGroupID(world);
    // The static friction of 2 is far above what rolling on 10 degrees takes, so the ball grips
    // from the start.
    NewtonMaterialSetDefaultFriction(world, id, id, 2.0f, 0.5f);
    staticBody(world, gridTree(world, 20, 20.0f, slope));
    // Resting on the plane: its centre one radius away along the plane's normal.
    float nx = -std::sin(10.0f * static_cast<float>(M_PI) / 180.0f);
    float nz = std::cos(10.0f * static_cast<float>(M_PI) / 180.0f);
    NewtonBody* ball = makeBall(world, 0.4f, 4.0f + 0.4f * nx, 0.0f, 4.0f * slope + 0.4f * nz);
    for (int i = 0; i < 90; ++i)
        NewtonUpdate(world, 1.0f / 60.0f);
    // Rolling, not sliding: a = 5/7 g sin(10 deg).
    float expected =
        5.0f / 7.0f * 9.8f * std::sin(10.0f * static_cast<float>(M_PI) / 180.0f) * 1.5f;
    // About 1.82 m/s after the 1.5 s; sliding without friction would reach 2.55.
    EXPECT_NEAR(length(velocity(ball)), expected, 0.02f * expected);
    NewtonDestroy(world);
}

namespace {

// A tree of quads, each given by four corners and split along its diagonal.
NewtonCollision* quadTree(const NewtonWorld* world, const std::vector<std::vector<float>>& quads) {
    // Each quad is twelve floats, its corners in order around the edge. Faces may only be added
    // between the begin and end calls.
    NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
    NewtonTreeCollisionBeginBuild(tree);
    for (const auto& q : quads) {
        const float a[9] = {q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8]};
        // Takes corners 0, 2 and 3, where the first triangle took 0, 1 and 2, so the two share the
        // diagonal and keep the same winding.
        const float b[9] = {q[0], q[1], q[2], q[6], q[7], q[8], q[9], q[10], q[11]};
        // 12 is the distance in bytes from one corner to the next, three floats.
        NewtonTreeCollisionAddFace(tree, 3, a, 12, 0);
        NewtonTreeCollisionAddFace(tree, 3, b, 12, 0);
    }
    NewtonTreeCollisionEndBuild(tree, 0);
    return tree;
}

// Starts in contact with a floor at height 0 and already rolling, its spin being the speed over
// the radius 0.4.
NewtonBody* rollingBall(const NewtonWorld* world, float x, float speed) {
    NewtonBody* ball = makeBall(world, 0.4f, x, 0.0f, 0.4f);
    float v[3] = {speed, 0.0f, 0.0f}, w[3] = {0.0f, speed / 0.4f, 0.0f};
    NewtonBodySetVelocity(ball, v);
    NewtonBodySetOmega(ball, w);
    return ball;
}

} // namespace

TEST(Rolling, AWallStopsTheBallAndAnEdgeLetsItFall) {
    gravity[0] = gravity[1] = 0.0f;
    gravity[2] = -19.6f;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    // Floor from x = -6 to 0 with a wall at x = -0.5 for y > 1; a hole beyond x = 0.
    staticBody(world, quadTree(world, {{-6, -4, 0, 0, -4, 0, 0, 4, 0, -6, 4, 0},
                                       {-0.5f, 1, 0, -0.5f, 4, 0, -0.5f, 4, 1, -0.5f, 1, 1}}));
    // At y = 2 this ball meets the wall, while the other one runs along y = 0 and passes it. They
    // stay 2 apart, so they cannot touch.
    NewtonBody* blocked = makeBall(world, 0.4f, -3.0f, 2.0f, 0.4f);
    float v[3] = {3.0f, 0.0f, 0.0f}, w[3] = {0.0f, 7.5f, 0.0f};
    NewtonBodySetVelocity(blocked, v);
    NewtonBodySetOmega(blocked, w);
    NewtonBody* falling = rollingBall(world, -3.0f, 3.0f);
    for (int i = 0; i < 90; ++i)
        NewtonUpdate(world, 1.0f / 60.0f);
    // The centre must stop one radius short of the wall, at -0.9.
    EXPECT_LT(position(blocked)[0], -0.5f - 0.4f + 0.01f);
    EXPECT_NEAR(position(blocked)[2], 0.4f, 0.01f);
    // The edge is reached after 1 s, which leaves half a second to fall, about 2.4 m at this
    // gravity.
    EXPECT_LT(position(falling)[2], -1.0f);
    NewtonDestroy(world);
}

TEST(Rolling, ABallPressedIntoAWallOrACornerRestsQuietly) {
    struct Case {
        float pullX, pullY, restX, restY;
    };
    // The walls stand at x = -1 and y = 1, so the corner holds the centre one radius from both, at
    // (-1.4, 0.6). Without a pull along y the ball meets just the first wall and keeps its y of
    // -1.
    for (const Case& c : {Case{2.0f, 1.0f, -1.4f, 0.6f}, Case{2.0f, 0.0f, -1.4f, -1.0f}}) {
        SCOPED_TRACE(testing::Message() << "pull " << c.pullX << ", " << c.pullY);
        gravity[0] = c.pullX;
        gravity[1] = c.pullY;
        gravity[2] = -19.6f;
        NewtonWorld* world = NewtonCreate(nullptr, nullptr);
        NewtonMaterialSetCollisionCallback(world, 0, 0, nullptr, nullptr,
                                           physics_test::noteApproach, nullptr);
        staticBody(world, quadTree(world, {{-6, -4, 0, 0, -4, 0, 0, 4, 0, -6, 4, 0},
                                           {-1, -4, 0, -1, 4, 0, -1, 4, 1, -1, -4, 1},
                                           {-6, 1, 0, -1, 1, 0, -1, 1, 1, -6, 1, 1}}));
        NewtonBody* ball = makeBall(world, 0.4f, -3.0f, -1.0f, 0.4f);
        float lowest = 1.0f;
        for (int i = 0; i < 600; ++i) {
            // Impacts on the way in are expected, so the record of approach speeds restarts after
            // five of the ten seconds. The lowest height is watched from the beginning.
            if (i == 300) // it has rolled into place, along a wall, and settled
                physics_test::fastestApproach = 0.0f;
            NewtonUpdate(world, 1.0f / 60.0f);
            lowest = std::min(lowest, position(ball)[2]);
        }
        EXPECT_NEAR(position(ball)[0], c.restX, 0.002f);
        EXPECT_NEAR(position(ball)[1], c.restY, 0.002f);
        EXPECT_NEAR(lowest, 0.4f, 0.001f);
        EXPECT_LT(physics_test::fastestApproach, 0.1f); // no bump sounds from a resting ball
        NewtonDestroy(world);
    }
}

TEST(Rolling, ASlidingBallFeelsKineticFrictionUntilItRolls) {
    gravity[0] = gravity[1] = 0.0f;
    gravity[2] = -9.8f;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    NewtonMaterialSetDefaultFriction(world, 0, 0, 2.0f, 0.5f);
    staticBody(world, gridTree(world, 10, 20.0f));
    NewtonBody* ball = makeBall(world, 0.4f, -5.0f, 0.5f, 0.4f);
    // No spin is given, so the contact point slides at the full 3 m/s.
    float v[3] = {3.0f, 0.0f, 0.0f};
    NewtonBodySetVelocity(ball, v);
    // These updates last half a step each, so the twelve add up to 0.1 s, or six steps.
    for (int i = 0; i < 12; ++i)
        NewtonUpdate(world, 1.0f / 120.0f);
    // Sliding: slowed by 0.5 g; with the static 2.0 it would already roll at 15/7.
    EXPECT_NEAR(velocity(ball)[0], 3.0f - 0.5f * 9.8f * 0.1f, 0.03f);
    for (int i = 0; i < 60; ++i)
        NewtonUpdate(world, 1.0f / 120.0f);
    // Friction slows the ball while spinning it up until the two match, at 5/7 of the starting
    // speed. At 4.9 m/s^2 that takes about 0.17 s, well before this point.
    EXPECT_NEAR(velocity(ball)[0], 3.0f * 5.0f / 7.0f, 0.03f);
    // Spin times radius equals speed: the contact point no longer slips.
    EXPECT_NEAR(omega(ball)[1] * 0.4f, velocity(ball)[0], 0.01f);
    NewtonDestroy(world);
}
