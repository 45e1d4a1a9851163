/*
 * Checks the float geometry behind a frame by value, without creating an OpenGL context. Inputs
 * with known answers go into the camera, shadow, ball frame and hemisphere functions, and the
 * results are compared component by component through small shared helpers, where a tolerance of 0
 * asks for an exact match. Tables of named cases cover ordinary positions, while separate tests
 * feed inputs that have no usable direction, such as zero or NaN. The hemisphere tests fill their
 * strips anew each time.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "app/BallFrame.h"
#include "app/Camera.h"
#include "app/Controller.h"
#include "app/SceneShadows.h"
#include "model/OBJModel.h"

namespace {

float length(const float* v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void expectNear3(const float* actual, const float* expected, float tolerance) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

void expectFinite(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(std::isfinite(v[i])) << "element " << i;
}

TEST(Camera, SensorModeStandsStill) {
    const CameraPose pose = sensorCamera();
    const float eye[3] = {0.5f, -10, 10}, up[3] = {0, 0, 1};
    expectNear3(pose.eye, eye, 0);
    expectNear3(pose.up, up, 0);
}

struct MouseCase {
    const char* name;
    float tilt[3]; // gravity is 19.6 times its unit vector
    float eye[3];
};

class MouseCamera : public testing::TestWithParam<MouseCase> {};

TEST_P(MouseCamera, TurnsWithGravityAtAFixedDistance) {
    const MouseCase& c = GetParam();
    // unit and scale change their argument in place, so the tilt is copied. The tilt (3, 0, -19.6)
    // has length 19.828, and g becomes (2.9655, 0, -19.3744).
    float g[3] = {c.tilt[0], c.tilt[1], c.tilt[2]};
    unit(g);
    scale(g, 19.6f);
    const CameraPose pose = mouseCamera(g);
    expectNear3(pose.eye, c.eye, 2e-4f);
    const float up[3] = {-g[0], -g[1], -g[2]};
    expectNear3(pose.up, up, 0);
    EXPECT_NEAR(length(pose.eye), std::sqrt(200.25f), 1e-4f);
}

// The first case is the resting eye. The tilt (3, 0, -19.6) has sine 0.1513 and cosine 0.9885, so
// x becomes 0.5 * 0.9885 - 10 * 0.1513 = -1.0187 while y keeps its -10; a tilt along y leaves x
// alone in the same way.
INSTANTIATE_TEST_SUITE_P(
    Gravity, MouseCamera,
    testing::Values(MouseCase{"straightDown", {0, 0, -19.6f}, {0.5f, -10, 10}},
                    MouseCase{"tiltedAlongX", {3, 0, -19.6f}, {-1.0187f, -10, 9.9605f}},
                    MouseCase{"tiltedAlongY", {0, 3, -19.6f}, {0.5f, -11.3979f, 8.3719f}}),
    [](const auto& info) { return std::string(info.param.name); });

// Before the first physics step gravity has no direction yet.
TEST(Camera, GravityWithoutDirectionLooksStraightDown) {
    const float zero[3] = {0, 0, 0};
    // Gravity lying wholly in the xy plane has a length but no downward part, and it must fall
    // back to the resting view like zero and NaN.
    const float alongX[3] = {19.6f, 0, 0};
    const float notANumber[3] = {NAN, NAN, NAN};
    for (const float* g : {zero, alongX, notANumber}) {
        const CameraPose pose = mouseCamera(g);
        const float eye[3] = {0.5f, -10, 10}, up[3] = {0, 0, 1};
        expectNear3(pose.eye, eye, 1e-6f);
        expectNear3(pose.up, up, 0);
    }
}

TEST(Camera, EyeReadBackFromTheLastRowOfTheProjection) {
    // Last row (f, -f.eye) of a look-at from (0.5, -10, 10) toward the origin.
    const float eye[3] = {0.5f, -10, 10};
    const float d = length(eye);
    const float f[3] = {-eye[0] / d, -eye[1] / d, -eye[2] / d};
    // Matrices are column-major, so the last row is elements 3, 7, 11 and 15, and the eye has to
    // come from these alone. It can, because the line of sight passes through the origin: m[15] is
    // the distance 14.151, and the eye lies that far back along f.
    float m[16] = {};
    m[3] = f[0], m[7] = f[1], m[11] = f[2];
    m[15] = -(f[0] * eye[0] + f[1] * eye[1] + f[2] * eye[2]);
    float back[3];
    eyeFromProjection(m, back);
    expectNear3(back, eye, 1e-5f);
}

TEST(ShadowReceivers, HoldTheMazeAndTheWholeBall) {
    auto maze = std::make_unique<OBJModel>();
    maze->vertices[0] = Vector(-5, -5, -0.3f);
    maze->vertices[1] = Vector(5, 5, 0.6f);
    maze->vertexCount = 2;
    // The ball is beside and below the maze, so it widens the box on two sides: 6 + 0.4 = 6.4 in x
    // and -2 - 0.4 = -2.4 in z.
    const float falling[3] = {6, 0, -2};
    // A negative radius must count by its size; used as it stands it would give -1.6 for the
    // lowest z.
    for (float radius : {0.4f, -0.4f}) {
        const WorldBox box = shadowReceivers(*maze, falling, radius);
        const float lo[3] = {-5, -5, -2.4f}, hi[3] = {6.4f, 5, 0.6f};
        expectNear3(box.lo, lo, 1e-6f);
        expectNear3(box.hi, hi, 1e-6f);
    }
}

TEST(ShadowReceivers, WindowRectangleHoldsTheBoxAPixelWider) {
    // Clip coordinates: x and y as they are, and w = -z, the eye at the origin.
    const float perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 0};
    const int viewport[4] = {10, 20, 100, 100};
    struct Case {
        const char* name;
        WorldBox box;
        bool bounded;
        // Left, bottom, width and height. In the first case the near face has w = 1, so x runs
        // from 10 + 25 = 35 to 85 and y from 57.5 to 95; rounded outward and widened by a pixel
        // that is 34 to 86 and 56 to 96. The second is cut to the viewport, and its top at 76.5
        // becomes 78, a height of 58.
        int rect[4];
    } cases[] = {
        {"in view", {{-0.5f, -0.25f, -2}, {0.5f, 0.5f, -1}}, true, {34, 56, 52, 40}},
        {"beyond the viewport", {{-4, -4, -2}, {4, 0.13f, -1}}, true, {10, 20, 100, 58}},
        {"reaching behind the eye", {{-0.5f, -0.5f, -1}, {0.5f, 0.5f, 1}}, false, {}},
    };
    for (const Case& c : cases) {
        int rect[4] = {};
        EXPECT_EQ(windowRectOf(c.box, perspective, viewport, rect), c.bounded) << c.name;
        for (int i = 0; c.bounded && i < 4; ++i)
            EXPECT_EQ(rect[i], c.rect[i]) << c.name << " element " << i;
    }
}

struct FrameCase {
    const char* name;
    float ball[3], camera[3];
    // Expected columns of the matrix. d is the unit vector from the ball to the camera, x is level
    // and perpendicular to it, and y is d cross x. For atOrigin, (0, -10, 10) / 14.142 gives d =
    // (0, -0.7071, 0.7071).
    float x[3], y[3], d[3];
};

class BallFrameCases : public testing::TestWithParam<FrameCase> {};

TEST_P(BallFrameCases, FacesTheEyePoint) {
    const FrameCase& c = GetParam();
    float m[16];
    ballFrame(c.ball, c.camera, m);
    expectNear3(&m[0], c.x, 1e-6f);
    expectNear3(&m[4], c.y, 1e-6f);
    expectNear3(&m[8], c.d, 1e-6f);
    expectNear3(&m[12], c.ball, 0);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[11], 0);
    EXPECT_EQ(m[15], 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, BallFrameCases,
                         testing::Values(FrameCase{"atOrigin",
                                                   {0, 0, 0},
                                                   {0, -10, 10},
                                                   {-1, 0, 0},
                                                   {0, -0.7071068f, -0.7071068f},
                                                   {0, -0.7071068f, 0.7071068f}},
                                         FrameCase{"atStart",
                                                   {-4, 4, 2},
                                                   {0.5f, -10, 10},
                                                   {-0.9520285f, -0.3060092f, 0},
                                                   {0.1462351f, -0.4549536f, -0.8784261f},
                                                   {0.2688065f, -0.8362868f, 0.4778782f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first frame has the ball at (0, 0, 0.3) and the eye point at (0, 0, -10): one vertical.
TEST(BallFrame, DegenerateEyePointsStillGiveAnOrthonormalFrame) {
    const float ball[3] = {0, 0, 0.3f};
    // Straight below, straight above, at the ball itself, and not a number. In the first two,
    // crossing with the z axis gives no level axis; in the last two there is no direction at all.
    const float cameras[][3] = {{0, 0, -10}, {0, 0, 10}, {0, 0, 0.3f}, {NAN, NAN, NAN}};
    for (const auto& camera : cameras) {
        float m[16];
        ballFrame(ball, camera, m);
        expectFinite(m, 16);
        const float* x = &m[0];
        const float* y = &m[4];
        const float* d = &m[8];
        EXPECT_NEAR(length(x), 1, 1e-6f);
        EXPECT_NEAR(length(y), 1, 1e-6f);
        EXPECT_NEAR(length(d), 1, 1e-6f);
        float xy[3];
        cross(x, y, xy);
        expectNear3(xy, d, 1e-6f); // right-handed
        if (std::isfinite(camera[0]) && camera[2] != ball[2]) {
            EXPECT_GT(d[2] * (camera[2] - ball[2]), 0) << "D must still point at the eye";
        }

        const ReflectionView view = reflectionView(ball, camera);
        expectFinite(view.eye, 3);
        expectFinite(view.centre, 3);
        expectFinite(view.up, 3);
        float sight[3] = {view.centre[0] - view.eye[0], view.centre[1] - view.eye[1],
                          view.centre[2] - view.eye[2]};
        float side[3];
        // An up vector parallel to the line of sight would make this product zero, and no look-at
        // matrix could be built from the view.
        cross(sight, view.up, side);
        EXPECT_GT(length(side), 0) << "look-at up runs along the line of sight";
    }
}

TEST(BallFrame, ReflectionLooksFromTheBallAtTheEyePoint) {
    const float ball[3] = {-4, 4, 2}, camera[3] = {0.5f, -10, 10};
    const ReflectionView view = reflectionView(ball, camera);
    expectNear3(view.eye, ball, 0);
    expectNear3(view.centre, camera, 0);
    const float up[3] = {0, 0, 1};
    expectNear3(view.up, up, 0);
}

class Hemisphere : public testing::Test {
  protected:
    HemisphereVertex strips[kHemisphereBands][kHemisphereStripLength];
    void build(float radius) {
        for (int band = 0; band < kHemisphereBands; ++band)
            hemisphereStrip(band, radius, 160, strips[band]);
    }
};

TEST_F(Hemisphere, TextureMatchesTheReflectionAngle) {
    // This equals 0.5 / tan(80 degrees), 80 being half of 160. A coordinate is 0.5 plus the scale
    // times the tangent of the angle from the front: at pi / 8 that is 0.5 + 0.08816349 *
    // 0.41421356 = 0.5365185.
    EXPECT_FLOAT_EQ(hemisphereScale(160), 0.08816349f);
    build(0.4f);
    // Band 4 starts on the equator; step 4 faces the eye point.
    const HemisphereVertex& front = strips[4][8];
    EXPECT_FLOAT_EQ(front.texCoord[0], 0.5f);
    EXPECT_FLOAT_EQ(front.texCoord[1], 0.5f);
    EXPECT_NEAR(front.normal[0], 0, 1e-7f);
    EXPECT_NEAR(front.normal[1], 0, 1e-7f);
    EXPECT_FLOAT_EQ(front.normal[2], 1);
    // Longitude 3 pi / 8 on the equator, and the band edge at latitude pi / 8.
    EXPECT_FLOAT_EQ(strips[4][6].texCoord[0], 0.5365185f);
    EXPECT_FLOAT_EQ(strips[4][9].texCoord[1], 0.5365185f);
    EXPECT_FLOAT_EQ(strips[5][8].texCoord[1], 0.5365185f);
    EXPECT_FLOAT_EQ(strips[1][0].texCoord[1], 0.2871545f);
}

TEST_F(Hemisphere, RimsAreFarOutButFinite) {
    build(0.4f);
    for (const auto& strip : strips)
        for (const HemisphereVertex& v : strip) {
            expectFinite(v.texCoord, 2);
            expectFinite(v.normal, 3);
            EXPECT_NEAR(length(v.normal), 1, 1e-6f);
            EXPECT_NEAR(length(v.position), 0.4f, 1e-6f);
            EXPECT_GE(v.position[2], -1e-7f) << "only the half facing the eye point";
        }
    // The rim is 90 degrees from the front, where the tangent has no value, but pi / 2 rounded to
    // a double gives about 1.633e16, which times the scale is 1.44e15. Floats of that size are
    // about 1.3e8 apart, so 1e10 is a narrow margin.
    EXPECT_NEAR(strips[0][0].texCoord[1], -1.439819e15f, 1e10f);
    EXPECT_NEAR(strips[7][1].texCoord[1], 1.439819e15f, 1e10f);
    EXPECT_NEAR(strips[3][0].texCoord[0], 1.439819e15f, 1e10f); // longitude 0
}

TEST_F(Hemisphere, NegativeRadiusGivesTheSameShape) {
    build(0.4f);
    HemisphereVertex mirrored[kHemisphereStripLength];
    for (int band = 0; band < kHemisphereBands; ++band) {
        hemisphereStrip(band, -0.4f, 160, mirrored);
        for (int i = 0; i < kHemisphereStripLength; ++i)
            expectNear3(mirrored[i].position, strips[band][i].position, 0);
    }
}

// Each quad of a strip runs counter-clockwise seen from outside, so culling keeps it.
TEST_F(Hemisphere, QuadsFaceOutward) {
    build(1);
    for (int band = 0; band < kHemisphereBands; ++band)
        for (int q = 0; q < 8; ++q) {
            // Strip order zigzags between the two edges; swapping the last two vertices walks
            // round the quad's outline instead.
            const float* p[4] = {strips[band][2 * q].position, strips[band][2 * q + 1].position,
                                 strips[band][2 * q + 3].position,
                                 strips[band][2 * q + 2].position};
            float n[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                const float* a = p[i];
                const float* b = p[(i + 1) % 4];
                // Newell's method sums over the edges, so n stays usable where a quad at a pole
                // shrinks to a triangle. Its direction follows the winding.
                n[0] += (a[1] - b[1]) * (a[2] + b[2]);
                n[1] += (a[2] - b[2]) * (a[0] + b[0]);
                n[2] += (a[0] - b[0]) * (a[1] + b[1]);
                for (int k = 0; k < 3; ++k)
                    centre[k] += a[k] / 4;
            }
            // The sphere is centred on the origin, so the quad's centre itself points outward, and
            // a positive dot product means n does too.
            EXPECT_GT(n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2], 0)
                << "band " << band << " quad " << q;
        }
}

} // namespace
