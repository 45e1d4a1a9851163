/*
 * Computes the eye and up vector of the main view, and recovers the eye from a finished projection
 * matrix.
 */
#include "Camera.h"

#include "Controller.h"

namespace {

const float straightDown[3] = {0, 0, -1};

bool hasLength(const float v[3]) {
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] > 0;
}

} // namespace

CameraPose sensorCamera() {
    return CameraPose{{0.5f, -10, 10}, {0, 0, 1}};
}

CameraPose mouseCamera(const float gravity[3]) {
    float a[3] = {cameraReferenceAxis[0], cameraReferenceAxis[1], cameraReferenceAxis[2]};
    float g[3] = {gravity[0], gravity[1], gravity[2]};
    float b[3];
    cross(a, g, b);
    if (!hasLength(b)) {
        for (int i = 0; i < 3; ++i)
            g[i] = straightDown[i];
        cross(a, g, b);
    }
    // Taken before g is scaled: the factor -10 would turn the up direction over.
    float up[3] = {-g[0], -g[1], -g[2]};
    // For gravity (0, 0, -1) the scaled axes add up to (0.5, -10, 10), the same eye as
    // sensorCamera's.
    cross(g, b, a);
    unit(a);
    scale(a, cameraAxisScales[0]);
    unit(b);
    scale(b, cameraAxisScales[1]);
    unit(g);
    scale(g, cameraAxisScales[2]);

    CameraPose pose;
    for (int i = 0; i < 3; ++i) {
        pose.eye[i] = (a[i] + b[i]) + g[i];
        pose.up[i] = up[i];
    }
    return pose;
}

void eyeFromProjection(const float m[16], float eye[3]) {
    // The matrix's bottom row holds the unit view direction and, in m[15], the eye's distance from
    // the origin.
    eye[0] = -m[15] * m[3];
    eye[1] = -m[15] * m[7];
    eye[2] = -m[15] * m[11];
}
