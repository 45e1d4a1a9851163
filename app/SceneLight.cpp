/*
 * Loads the caller's arrays into light 0; OpenGL transforms the position by the model-view matrix
 * of that moment, so later matrix changes don't move the light.
 */
#include "SceneLight.h"

void lightScene(const GLfloat* ambient, const GLfloat* diffuse, const GLfloat* specular,
                const GLfloat* position) {
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glColor3f(1, 1, 1);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
}
