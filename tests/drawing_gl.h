#pragma once

#include <GL/gl.h>

#include "support/GLTestContext.h"

// Orthographic view of x, y in [-4, 4], looking down -z; z in [-10, 10] is on screen.
inline void lookDownOnto(const GLTestContext&) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// A 1x1 texture of one colour. Outside the image it shows magenta, which is what a
// corner gets that takes its texture coordinate from the wrong array (drawing_mesh.h).
inline GLuint solidTexture(unsigned char r, unsigned char g, unsigned char b) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char texel[4] = {r, g, b, 255};
    const GLfloat magenta[4] = {1, 0, 1, 1};
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, magenta);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    return name;
}

// The pixel under world point (x, y) in the 64x64 view of lookDownOnto.
inline GLTestContext::RGBA pixelAt(const GLTestContext& gl, float x, float y) {
    return gl.pixel(int((x + 4) / 8 * gl.width()), int((y + 4) / 8 * gl.height()));
}

inline bool sameColor(GLTestContext::RGBA p, int r, int g, int b, int tolerance = 2) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance;
}

inline GLint glInt(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}
