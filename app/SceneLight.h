#pragma once

#include <GL/gl.h>

// Both drawing passes light the maze alike, each from its own four light arrays: light 0
// set while the model-view matrix is the identity, white colour, then lighting, light 0
// and back-face culling switched on.
void lightScene(const GLfloat* ambient, const GLfloat* diffuse, const GLfloat* specular,
                const GLfloat* position);
