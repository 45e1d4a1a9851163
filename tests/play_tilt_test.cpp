/*
 * Checks the tilt arithmetic and the parsing of tilt readings against worked numbers, without
 * making a world. Targets come from the pointer or the sensor, are clamped, and are then blended
 * into a gravity vector that tiltGravity updates in place. The later tests cover the fall check,
 * the frame rate display and what the parser does with incomplete or malformed text.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "app/Controller.h"
#include "app/TiltReading.h"
#include "app/TiltStep.h"

namespace {
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

TEST(TiltStep, MouseWorkedExampleSettlesTowardTheTarget) {
    // Sensitivity 60 (divisor 50), pointer 100 points right of the centre.
    const float centre[2] = {640, 512};
    float tx, ty;
    // (740 - 640) / 50 = 2 across, and no offset the other way.
    mouseTiltTarget({740, 512}, centre, 50, tx, ty);
    EXPECT_FLOAT_EQ(tx, 2);
    EXPECT_FLOAT_EQ(ty, 0);

    float g[3] = {0, 0, 0};
    const float expectedX[] = {0.49984f, 0.87401f, 1.15350f, 1.36183f};
    // The values fit keeping three quarters of x, adding a quarter of the target, holding z at
    // -19.6 and scaling the length back to 19.6. In the second step 0.75 * 0.49984 + 0.5 =
    // 0.87488, which scales to 0.87401.
    for (float x : expectedX) {
        tiltGravity(g, clampTilt(tx), clampTilt(ty));
        EXPECT_NEAR(g[0], x, 1e-5);
        EXPECT_EQ(g[1], 0);
        EXPECT_NEAR(std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), 19.6f, 1e-4);
    }
    for (int i = 0; i < 200; ++i)
        tiltGravity(g, tx, ty);
    // The steady x stays a little under the target of 2 because each update scales the vector back
    // to its fixed length.
    EXPECT_NEAR(g[0], 1.96047f, 1e-4);
    EXPECT_NEAR(g[2], -19.50171f, 1e-4);
}

TEST(TiltStep, FirstUpdateAndCentredPointer) {
    float g[3] = {0, 0, 0};
    tiltGravity(g, 2, 0);
    EXPECT_NEAR(g[2], -19.59363f, 1e-4);

    // At the centre gravity returns toward straight down.
    const float centre[2] = {640, 512};
    float tx, ty;
    mouseTiltTarget({640, 512}, centre, 50, tx, ty);
    // With a target of 0 only three quarters of x remains: 0.75 * 0.49984 is about 0.375.
    tiltGravity(g, tx, ty);
    EXPECT_NEAR(g[0], 0.375f, 1e-3);
    EXPECT_LT(g[0], 0.49984f);
}

TEST(TiltStep, SensorTargetNegatesOnlyTheFirstReading) {
    float tx, ty;
    // With a divisor of 50 the readings shrink to a fifth: 0.3 becomes 0.06 with its sign turned,
    // and -0.2 becomes -0.04.
    sensorTiltTarget(0.3f, -0.2f, 50, tx, ty);
    EXPECT_FLOAT_EQ(tx, -0.06f);
    EXPECT_FLOAT_EQ(ty, -0.04f);
}

TEST(TiltStep, ClampLimitsTargetsToThree) {
    struct Case {
        float in, out;
    } cases[] = {{3, 3},         {-3, -3},      {3.5f, 3},      {-8, -3},
                 {0.25f, 0.25f}, {INFINITY, 3}, {-INFINITY, -3}};
    for (auto c : cases)
        EXPECT_EQ(clampTilt(c.in), c.out) << c.in;
    // NaN passes through the clamp unchanged, and needs its own check as it never equals itself.
    EXPECT_TRUE(std::isnan(clampTilt(nan)));
}

TEST(TiltStep, FallResetOnlyBelowMinusFive) {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    struct Case {
        float height;
        bool fallen;
    } cases[] = {{-5, false}, {-5.01f, true}, {-100, true}, {2, false}, {nan, false}};
    for (auto c : cases) {
        // Element 14 is the height in the matrix. The limit is strict, so exactly -5 has not
        // fallen, and a NaN height counts as not fallen.
        m[14] = c.height;
        EXPECT_EQ(hasFallen(m), c.fallen) << c.height;
    }
}

TEST(TiltStep, RateSmoothingAndText) {
    // 0.02 s is a rate of 50, and 0.95 * 100 + 0.05 * 50 = 97.5.
    float fps = smoothedRate(100, 0.02);
    EXPECT_FLOAT_EQ(fps, 97.5f);
    EXPECT_EQ(rateText(fps), "97.50 fps");
    EXPECT_EQ(rateText(100), "100.00 fps");
    // A difference that measures no time leaves the rate alone: no division by zero.
    for (double d : {0.0, -0.01})
        EXPECT_EQ(smoothedRate(97.5f, d), 97.5f) << d;
}

TEST(TiltReading, ChunkCases) {
    struct Case {
        const char* chunk;
        float x, y;
    } cases[] = {
        {"0.25 -0.5 0.9", 0.25f, -0.5f},
        {"0.7", 0.7f, 9},
        {"x 0.1 0.2", 8, 9},
        {"", 8, 9},
        {"  \n\t0.1\n0.2 0.3\n0.4 0.5 0.6\n", 0.1f, 0.2f},
        {"+1.5e-1 -2.", 0.15f, -2},
        {".5 -.25", 0.5f, -0.25f},
        {"1.25 oops 7", 1.25f, 9},
        {"nan 1", 8, 9},
        {"inf 1", 8, 9},
        {"- 1", 8, 9},
        {"No accelerometer found\n", 8, 9},
    };
    for (auto c : cases) {
        // Starting from 8 and 9 in each case shows which values were left alone. Reading stops at
        // the first word that is not a plain number, so in "1.25 oops 7" the 7 is never taken as
        // y.
        float x = 8, y = 9;
        parseTiltReading(c.chunk, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << '"' << c.chunk << '"';
        EXPECT_FLOAT_EQ(y, c.y) << '"' << c.chunk << '"';
    }
}

TEST(TiltReading, NumberSplitBetweenChunksReadsAsTwo) {
    float x = 0, y = 0;
    parseTiltReading("0.1 0.2 0.3\n0.1", x, y);
    // Nothing is remembered between calls: the halves of 0.15 are read as 0.1 and 5, which is why
    // the parser needs whole lines.
    parseTiltReading("5 0.6 0.7\n", x, y);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 0.6f);
}
} // namespace
