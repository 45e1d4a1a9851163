/*
 * Turns pointer or sensor readings into tilt targets and gravity, and smooths the frame rate;
 * callers keep the rate and gravity between calls.
 */
#include "TiltStep.h"

#include <cstdio>

#include "Controller.h"

float smoothedRate(float fps, double diff) {
    // Written as a negation, the test catches NaN too.
    if (!(diff > 0))
        return fps;
    return float(fps + ((1 / diff) - fps) / 20.0);
}

std::string rateText(float fps) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f fps", double(fps));
    return text;
}

void mouseTiltTarget(Point pointer, const float center[2], float divisor, float& tx, float& ty) {
    tx = (pointer.x - center[0]) / divisor;
    ty = (pointer.y - center[1]) / divisor;
}

void sensorTiltTarget(float amsX, float amsY, float divisor, float& tx, float& ty) {
    tx = (amsX * -10) / divisor;
    ty = (amsY * 10) / divisor;
}

float clampTilt(float target) {
    if (target > 3)
        return 3;
    if (target < -3)
        return -3;
    return target;
}

void tiltGravity(float gravity[3], float tx, float ty) {
    gravity[0] = gravity[0] + (tx - gravity[0]) * 0.25f;
    gravity[1] = gravity[1] + (ty - gravity[1]) * 0.25f;
    // Setting z afresh keeps repeated rescaling from shrinking it; from rest, a target of 3 first
    // gives x 0.75.
    gravity[2] = -19.6f;
    unit(gravity);
    scale(gravity, 19.6f);
}

bool hasFallen(const float matrix[16]) {
    return matrix[14] < -5;
}
