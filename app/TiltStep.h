#pragma once

#include <string>

#include "platform/Geometry.h"

// The arithmetic of one physics step that needs neither the world nor the platform.

// Moves the smoothed rate a twentieth of the way to 1 / diff. A difference that is
// not positive measures no frame, so it leaves the rate as it is.
float smoothedRate(float fps, double diff);

// "97.50 fps"
std::string rateText(float fps);

// Tilt targets before clamping; divisor is 110 minus the sensitivity.
void mouseTiltTarget(Point pointer, const float center[2], float divisor, float& tx, float& ty);
void sensorTiltTarget(float amsX, float amsY, float divisor, float& tx, float& ty);

// Limits a target to [-3, 3]; a target that is not a number passes unchanged.
float clampTilt(float target);

// Blends gravity a quarter of the way toward the targets and gives it length 19.6, downward.
void tiltGravity(float gravity[3], float tx, float ty);

// True when the ball's height (element 14 of its matrix) is below -5.
bool hasFallen(const float matrix[16]);
