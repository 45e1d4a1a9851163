/*
 * Builds the geometry of the mirror ball. The direction d from ball to camera is chosen first,
 * with an up vector that is not parallel to it; the ball's frame and the reflection's look-at both
 * derive from that pair, so surface and image turn together. The hemisphere is made separately in
 * the ball's own axes, bulging along +z, which the frame maps onto d.
 */
#include "BallFrame.h"

#include <cmath>

#include "Controller.h"

namespace {

constexpr double pi = 3.141592653589793;
constexpr double halfPi = 1.5707963267948966;

const float straightUp[3] = {0, 0, 1};
const float sideReference[3] = {0, 1, 0};

// Tests the same sum that unit takes the root of, so a vector that passes does not make unit
// divide by zero.
bool hasLength(const float v[3]) {
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 0;
}

// camera - ball, or straight up when that is no direction at all (answers false then).
bool eyeDirection(const float ball[3], const float camera[3], float d[3]) {
    for (int i = 0; i < 3; ++i)
        d[i] = camera[i] - ball[i];
    if (std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]) && hasLength(d))
        return true;
    for (int i = 0; i < 3; ++i)
        d[i] = straightUp[i];
    return false;
}

// The up vector for a line of sight d: the world's up unless d runs along it.
const float* upFor(const float d[3]) {
    float x[3];
    cross(d, upVector, x);
    return hasLength(x) ? upVector : sideReference;
}

} // namespace

void ballFrame(const float ball[3], const float camera[3], float frame[16]) {
    float d[3];
    eyeDirection(ball, camera, d);
    float x[3], y[3];
    cross(d, upFor(d), x);
    // The order d, x makes the frame right-handed (x cross y points along d), so the hemisphere's
    // winding survives. For d = (0, -10, 0), x becomes (-1, 0, 0) and y (0, 0, -1).
    cross(d, x, y);
    unit(d);
    unit(x);
    unit(y);
    const float columns[4][4] = {{x[0], x[1], x[2], 0},
                                 {y[0], y[1], y[2], 0},
                                 {d[0], d[1], d[2], 0},
                                 {ball[0], ball[1], ball[2], 1}};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            frame[4 * c + r] = columns[c][r];
}

ReflectionView reflectionView(const float ball[3], const float camera[3]) {
    float d[3];
    const bool towardCamera = eyeDirection(ball, camera, d);
    const float* up = upFor(d);
    ReflectionView view;
    for (int i = 0; i < 3; ++i) {
        view.eye[i] = ball[i];
        view.centre[i] = towardCamera ? camera[i] : ball[i] + d[i];
        view.up[i] = up[i];
    }
    return view;
}

float hemisphereScale(float fieldOfViewDegrees) {
    return float(0.5 / std::tan(double(fieldOfViewDegrees) * 0.5 * pi / 180.0));
}

void hemisphereStrip(int band, float radius, float fieldOfViewDegrees,
                     HemisphereVertex strip[kHemisphereStripLength]) {
    const float k = hemisphereScale(fieldOfViewDegrees);
    const float r = std::fabs(radius);
    const double lats[2] = {pi * (2 * band) / 16 - halfPi, pi * (2 * band + 2) / 16 - halfPi};
    for (int j = 0; j <= 8; ++j) {
        const double lng = pi * (2 * j) / 16;
        for (int e = 0; e < 2; ++e) {
            const double lat = lats[e];
            // Lower latitude first, longitude rising: seen from +z the quads run
            // counter-clockwise, OpenGL's default front, and are not culled.
            HemisphereVertex& v = strip[2 * j + e];
            v.normal[0] = float(std::cos(lat) * std::cos(lng));
            v.normal[1] = float(std::sin(lat));
            v.normal[2] = float(std::cos(lat) * std::sin(lng));
            // At 160 degrees k is about 0.088, so j = 7, 67.5 degrees off centre, gives 0.5 -
            // 0.088 * 2.414 = 0.29; beyond 80 degrees the coordinate leaves 0..1.
            v.texCoord[0] = float(0.5 - k * std::tan(lng - halfPi));
            v.texCoord[1] = float(0.5 + k * std::tan(lat));
            for (int i = 0; i < 3; ++i)
                v.position[i] = r * v.normal[i];
        }
    }
}
