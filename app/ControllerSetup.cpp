// Interim until the start-up code lands: the shared three-float helpers and the error check.
#include "Controller.h"

#include <cmath>
#include <cstdio>

#include <GL/glu.h>

void cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void unit(float* v) {
    const float length = float(std::sqrt(double(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])));
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

void scale(float* v, float s) {
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}

void GLCheckError() {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::fprintf(stderr, "OpenGL Error: 0x%04x -- %s\n", error, gluErrorString(error));
}
