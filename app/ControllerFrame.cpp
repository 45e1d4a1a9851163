/*
 * Runs one frame per timer tick: the reflection in the surface context, the main view in the
 * primary one, then a physics step. placeCamera stores the eye in the global camera, which
 * renderBall reads in the same frame but renderReflection only in the next, so the reflection uses
 * the eye of the frame before. What the physics step does to ball and gravity shows in the
 * following frame.
 */
#include "Controller.h"

#include <GL/glu.h>

#include "Camera.h"
#include "SceneLight.h"
#include "SceneShadows.h"
#include "model/OBJModel.h"
#include "platform/Bundle.h"
#include "platform/Controls.h"
#include "platform/OpenGLContext.h"

namespace {

// A missing file still gives a model object, so the null tests in render do not ask for it again.
std::unique_ptr<OBJModel> loadModel(const char* name) {
    auto loaded = std::make_unique<OBJModel>();
    loaded->initWithFile(Bundle::main().pathForResource(name, "obj").value_or(""));
    return loaded;
}

void placeCamera(bool sensorMode, Size viewSize) {
    glViewport(0, 0, GLsizei(viewSize.width), GLsizei(viewSize.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, viewSize.width / viewSize.height, 1.0, 30.0);
    const CameraPose pose = sensorMode ? sensorCamera() : mouseCamera(gravity);
    // The view goes on the projection stack: the model-view matrix can then stay the identity,
    // which keeps the light in world coordinates, and the eye can be read back from the product.
    gluLookAt(pose.eye[0], pose.eye[1], pose.eye[2], 0, 0, 0, pose.up[0], pose.up[1], pose.up[2]);

    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    eyeFromProjection(m, camera);
}

} // namespace

void Controller::timerFired(Timer*) {
    if (reflectCheck->state() == 1) {
        surfaceContext->makeCurrentContext();
        renderReflection();
        GLCheckError();
        // No wait for the drawing here: the flush copies the drawable into the ball's
        // texture only once the drawing is done.
        glBindTexture(GL_TEXTURE_2D, 0);
        surfaceContext->flushBuffer();
        GLCheckError();
    }

    primaryContext->makeCurrentContext();
    render();
    GLCheckError();
    primaryContext->flushBuffer();
    GLCheckError();

    doPhysics();
}

void Controller::render() {
    static const GLfloat light_ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const GLfloat light_diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat light_specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat light_position[] = {-0.5f, 1.0f, 2.0f, 0.0f};

    if (!model)
        model = loadModel("puzzle2");
    if (!sphereModel)
        sphereModel = loadModel("sphere");

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    placeCamera(amsCheck->state() == 1, primaryContextSize);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    lightScene(light_ambient, light_diffuse, light_specular, light_position);
    glEnable(GL_BLEND);
    // renderBall leaves decal mode set, which would draw the next frame's maze without its
    // lighting.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    model->renderRecorded();
    renderBall();

    if (shadowCheck->state() == 1) {
        // The renderer gets on with the maze and the ball while the volumes are sent.
        glFlush();
        castSceneShadows();
    }
}
