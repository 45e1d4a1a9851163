/*
 * Checks float Vector arithmetic and double-precision mat4 inverses against results worked out by
 * hand. Small helpers compare a whole vector or matrix, and the inputs are chosen so that many
 * answers come out exact in binary. Division by zero, a vector of no length and a singular matrix
 * belong to the contract too: they have to give infinity or NaN without trapping.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "model/Vector.h"
#include "model/algebra3.h"

namespace {

// EXPECT_FLOAT_EQ allows four units in the last place, which around an expected 0 is next to
// nothing. A component that is merely close to zero needs EXPECT_NEAR.
void expectVector(Vector v, float ex, float ey, float ez) {
    EXPECT_FLOAT_EQ(v.x, ex);
    EXPECT_FLOAT_EQ(v.y, ey);
    EXPECT_FLOAT_EQ(v.z, ez);
}

// Bit-exact where the arithmetic is defined to the last bit.
void expectExact(Vector v, float ex, float ey, float ez) {
    // EXPECT_EQ takes -0 and 0 as equal and fails on NaN, so the sign of a zero goes unnoticed
    // here and NaN has to be tested with isnan.
    EXPECT_EQ(v.x, ex);
    EXPECT_EQ(v.y, ey);
    EXPECT_EQ(v.z, ez);
}

TEST(Vector, CrossAndDot) {
    expectExact(Vector(1, 0, 0) * Vector(0, 1, 0), 0, 0, 1);
    expectExact(Vector(0, 1, 0) * Vector(1, 0, 0), 0, 0, -1);
    // Between two vectors * is the cross product and ^ the dot product: 4 - 10 + 19.5 = 13.5. In
    // C++ ^ binds more loosely than + and ==, so mixed expressions need parentheses.
    EXPECT_EQ(Vector(1, 2, 3) ^ Vector(4, -5, 6.5f), 13.5f);
    expectExact(Vector(5, 7, 9) - Vector(1, 2, 3), 4, 5, 6);
    expectExact(Vector(5, 7, 9) + Vector(1, 2, 3), 6, 9, 12);
    expectExact(2.0f * Vector(1, 2, 3), 2, 4, 6);
    expectExact(Vector(1, 2, 3) * 2.0f, 2, 4, 6);
}

TEST(Vector, DivisionsFollowIEEE) {
    const float inf = std::numeric_limits<float>::infinity();
    expectExact(Vector(1, 2, 3) / Vector(0, -0.0f, 0), inf, -inf, inf);
    expectExact(Vector(1, 2, 3) / 0.0f, inf, inf, inf);
    // Each component divided, not multiplied by the reciprocal of 10.
    expectExact(Vector(9, 13, 18) / 10.0f, 0.9f, 1.3f, 1.8f);
    // With the reciprocal, 9 * 0.1f would round to 0.90000004 and miss 0.9f by one bit.
    expectExact(Vector(9, 13, 18) / Vector(10, 10, 10), 0.9f, 1.3f, 1.8f);
}

TEST(Vector, LengthAndUnit) {
    EXPECT_EQ(Vector(3, 4, 12).Length(), 13.0f);
    EXPECT_EQ(Vector(3, 4, 12).LengthSqr(), 169.0f);
    EXPECT_EQ(Vector(1, 2, 3).DistanceToVector(Vector(4, 6, 15)), 13.0f);
    // Multiplied by the reciprocal: 0.23076925, not 3/13 = 0.23076923.
    expectExact(Vector(3, 4, 12).Unit(), 0.23076925f, 0.30769232f, 0.923077f);
    // The reciprocal of a zero length is infinite, and 0 times infinity is NaN.
    Vector zero = Vector(0, 0, 0).Unit();
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
    // The square of 1e-30 underflows to 0 in float, so the length is 0 although x is not: x
    // becomes infinite and the zero components NaN.
    Vector tiny = Vector(1e-30f, 0, 0).Unit();
    EXPECT_EQ(tiny.x, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(tiny.y) && std::isnan(tiny.z));
}

TEST(Vector, InPlaceOperationsKeepW) {
    Vector v(1, 2, 3);
    v.w = 5;
    v += Vector(1, 1, 1);
    v -= Vector(0, 0, 2);
    v *= 2;
    // (1,2,3) goes to (2,3,4), (2,3,2), then (4,6,4), while w stays 5 even through the scaling.
    expectExact(v, 4, 6, 4);
    EXPECT_EQ(v.w, 5.0f);
    Vector copy = v;
    EXPECT_EQ(copy.w, 5.0f);
}

TEST(Vector, RotateAboutAndBounce) {
    const float half = float(M_PI / 2);
    expectVector(Vector(1, 0, 0).RotateAbout(half, Vector(1, 1, 0), Vector(0, 0, 1)), 0, 1, 0);
    Vector turned = Vector(1, 0, 0).RotateAbout(half, Vector(0, 0, 0), Vector(0, 0, 1));
    // The float nearest to half pi has a cosine of about -4e-8, not 0, hence the tolerance.
    EXPECT_NEAR(turned.x, 0, 1e-6);
    EXPECT_EQ(turned.y, -1.0f); // clockwise seen from the axis tip
    // The part along the normal is reversed and scaled by 0.5, -4 to 2; the part along the surface
    // is scaled by 0.8, 3 to 2.4.
    expectVector(Vector(3, 0, -4).Bounce(Vector(0, 0, 1), 0.5f, 0.8f), 2.4f, 0, 2);
    expectExact(Vector(3, 0, -4).Bounce(Vector(0, 0, 1), 1, 1), 3, 0, 4);
}

TEST(Vector, Constants) {
    struct Case {
        const Vector& v;
        float x, y, z;
    } cases[] = {{zeroVector, 0, 0, 0}, {::x, 1, 0, 0}, {::y, 0, 1, 0}, {::z, 0, 0, 1},
                 {xy, 1, 1, 0},         {xz, 1, 0, 1},  {yz, 0, 1, 1},  {xyz, 1, 1, 1}};
    for (const Case& c : cases) {
        expectExact(c.v, c.x, c.y, c.z);
        EXPECT_EQ(c.v.w, 0.0f);
    }
    static_assert(sizeof(Vector) == 4 * sizeof(float));
    static_assert(sizeof(Matrix) == 16 * sizeof(float));
}

void expectMatrix(const mat4& m, const double (&e)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m[r][c], e[r][c]) << "element " << r << "," << c;
}

TEST(Mat4, InverseExactCases) {
    // The exchange case has a zero in the first diagonal place, so elimination must swap rows; the
    // tie case has 2 and -2 in the first column, equal in size.
    struct Case {
        const char* name;
        mat4 m;
        double inverse[4][4];
    } cases[] = {
        {"identity", mat4(), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"exchange",
         mat4(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
        {"tie keeps the upper row",
         mat4(2, 1, 0, 0, -2, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1),
         {{0.25, -0.25, 0, 0}, {0.5, 0.5, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mat4 before = c.m;
        expectMatrix(c.m.inverse(), c.inverse);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(c.m[r][k], before[r][k]);
    }
}

TEST(Mat4, ScaleAndTranslation) {
    const double s = double(0.4f);
    ASSERT_EQ(s, 0.4000000059604645);
    mat4 m(s, 0, 0, 3, 0, s, 0, -2, 0, 0, s, 7, 0, 0, 0, 1);
    mat4 inv = m.inverse();
    // This is 1 / s. Undoing the scale also scales the translation, so the last column becomes -t
    // / s.
    const double d = 2.4999999627470975;
    EXPECT_EQ(inv[0][0], d);
    EXPECT_EQ(inv[1][1], d);
    EXPECT_EQ(inv[2][2], d);
    EXPECT_DOUBLE_EQ(inv[0][3], -3 * d);
    EXPECT_DOUBLE_EQ(inv[1][3], 2 * d);
    EXPECT_DOUBLE_EQ(inv[2][3], -7 * d);
    EXPECT_EQ(inv[3][0], 0);
    EXPECT_EQ(inv[3][3], 1);

    // With a fourth component of 0 the translation drops out, leaving 0.75 * d and -d.
    vec4 light = inv * vec4{{0.75, -1, -1, 0}};
    EXPECT_EQ(light[0], 1.8749999720603232);
    EXPECT_EQ(light[1], -2.4999999627470975);
    EXPECT_EQ(light[2], -2.4999999627470975);
    EXPECT_EQ(light[3], 0);
    // Floats just below 2.5 lie 2.4e-7 apart, so an error of 4e-8 vanishes in the conversion.
    EXPECT_EQ(float(light[0]), 1.875f);
    EXPECT_EQ(float(light[1]), -2.5f);
}

TEST(Mat4, SingularGivesNonFiniteWithoutFault) {
    mat4 inv = mat4(1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1).inverse();
    // The second row is twice the first. One non-finite element of the two is enough to pass.
    EXPECT_FALSE(std::isfinite(inv[0][0]) && std::isfinite(inv[1][1]));
}

} // namespace
