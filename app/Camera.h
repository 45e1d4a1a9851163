#pragma once

// Where the main view's camera stands. It always looks at the origin.
struct CameraPose {
    float eye[3];
    float up[3];
};

// Sensor mode: the board seen from a fixed point.
CameraPose sensorCamera();

// Mouse mode: the camera turns with gravity, its up direction against it. A gravity that
// gives the construction no direction (zero before the first physics step) counts as
// straight down.
CameraPose mouseCamera(const float gravity[3]);

// The eye point of a projection matrix (column order) whose look-at centre is the origin.
void eyeFromProjection(const float m[16], float eye[3]);
