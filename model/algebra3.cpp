/*
 * Inverts 4x4 matrices and applies them to columns. The inverse reduces a copy of the matrix to
 * the identity while repeating each row step on a second matrix that began as the identity and
 * ends as the result.
 */
#include "algebra3.h"

#include <cmath>
#include <utility>

mat4::mat4() : v{{{1, 0, 0, 0}}, {{0, 1, 0, 0}}, {{0, 0, 1, 0}}, {{0, 0, 0, 1}}} {}

mat4::mat4(double a00, double a01, double a02, double a03, double a10, double a11, double a12,
           double a13, double a20, double a21, double a22, double a23, double a30, double a31,
           double a32, double a33)
    : v{{{a00, a01, a02, a03}},
        {{a10, a11, a12, a13}},
        {{a20, a21, a22, a23}},
        {{a30, a31, a32, a33}}} {}

mat4 mat4::inverse() const {
    mat4 a = *this;
    mat4 b; // identity
    for (int j = 0; j < 4; ++j) {
        int p = j;
        // Rows above j already have their pivots, so only the rows below compete. If column 0
        // holds 0, 2, -5, 1, row 2 moves up, as the 0 could not be divided by.
        for (int i = j + 1; i < 4; ++i)
            if (std::fabs(a[i][j]) > std::fabs(a[p][j]))
                p = i;
        std::swap(a.v[p], a.v[j]);
        std::swap(b.v[p], b.v[j]);

        // A zero pivot (singular matrix) divides to infinities and NaNs, which
        // show up in the result; nothing is read or written out of place.
        double s = 1.0 / a[j][j];
        for (int k = 0; k < 4; ++k)
            b[j][k] *= s;
        for (int k = 0; k < 4; ++k)
            a[j][k] *= s;

        for (int i = 0; i < 4; ++i) {
            if (i == j)
                continue;
            // Kept aside because the second loop overwrites a[i][j] when k reaches j.
            double f = a[i][j];
            for (int k = 0; k < 4; ++k)
                b[i][k] -= f * b[j][k];
            for (int k = 0; k < 4; ++k)
                a[i][k] -= f * a[j][k];
        }
    }
    return b;
}

vec4 operator*(const mat4& m, const vec4& c) {
    vec4 r;
    for (int i = 0; i < 4; ++i)
        r[i] = ((m[i][0] * c[0] + m[i][1] * c[1]) + m[i][2] * c[2]) + m[i][3] * c[3];
    return r;
}
