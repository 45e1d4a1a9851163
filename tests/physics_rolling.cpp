#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics_support.h"

using namespace physics_test;

namespace {

struct Roll {
    float lowest, highest, speed;
};

// A ball rolling along +x without slipping over a finely split flat grid.
Roll rollAcrossGrid(bool flipped, bool ballFirst) {
    gravity[0] = gravity[1] = 0.0f;
    gravity[2] = -19.6f;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    NewtonBody* ball = nullptr;
    if (ballFirst)
        ball = makeBall(world, 0.4f, -6.0f, 0.3f, 0.4f);
    staticBody(world, gridTree(world, 39, 20.0f, 0.0f, flipped)); // 3042 triangles
    if (!ballFirst)
        ball = makeBall(world, 0.4f, -6.0f, 0.3f, 0.4f);
    float v[3] = {6.0f, 0.0f, 0.0f}, w[3] = {0.0f, 6.0f / 0.4f, 0.0f};
    NewtonBodySetVelocity(ball, v);
    NewtonBodySetOmega(ball, w);
    Roll roll{1e9f, -1e9f, 0.0f};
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
            SCOPED_TRACE(testing::Message() << "flipped " << flipped << " ball first " << ballFirst);
            Roll roll = rollAcrossGrid(flipped, ballFirst);
            EXPECT_NEAR(roll.lowest, 0.4f, 0.005f);
            EXPECT_NEAR(roll.highest, 0.4f, 0.005f);
            EXPECT_NEAR(roll.speed, 6.0f, 0.03f);
        }
    }
}

TEST(Rolling, DownASlopeAsASolidBallDoes) {
    const float slope = std::tan(10.0f * static_cast<float>(M_PI) / 180.0f);
    gravity[0] = gravity[1] = 0.0f;
    gravity[2] = -9.8f;
    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    int id = NewtonMaterialGetDefaultGroupID(world);
    NewtonMaterialSetDefaultFriction(world, id, id, 2.0f, 0.5f);
    staticBody(world, gridTree(world, 20, 20.0f, slope));
    // Resting on the plane: its centre one radius away along the plane's normal.
    float nx = -std::sin(10.0f * static_cast<float>(M_PI) / 180.0f);
    float nz = std::cos(10.0f * static_cast<float>(M_PI) / 180.0f);
    NewtonBody* ball = makeBall(world, 0.4f, 4.0f + 0.4f * nx, 0.0f, 4.0f * slope + 0.4f * nz);
    for (int i = 0; i < 90; ++i)
        NewtonUpdate(world, 1.0f / 60.0f);
    // Rolling, not sliding: a = 5/7 g sin(10 deg).
    float expected = 5.0f / 7.0f * 9.8f * std::sin(10.0f * static_cast<float>(M_PI) / 180.0f) * 1.5f;
    EXPECT_NEAR(length(velocity(ball)), expected, 0.02f * expected);
    NewtonDestroy(world);
}
