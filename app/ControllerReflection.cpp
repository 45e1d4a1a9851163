/*
 * Draws the maze as seen from the ball's centre, and the ball that carries this image.
 * renderReflection runs with the surface context current, whose flush then moves the image into
 * surfaceTexture; renderBall runs inside render, in the primary context, after camera and lights
 * are set. Both depend on reflectionAngle, as the opening of the view and as the scale of the
 * hemisphere's texture coordinates, and the image fits the ball only while the two agree.
 */
#include "Controller.h"

#include <GL/glu.h>

#include "BallFrame.h"
#include "SceneLight.h"
#include "model/OBJModel.h"
#include "platform/Bundle.h"

namespace {

void buildHemisphere() {
    HemisphereVertex strip[kHemisphereStripLength];
    for (int band = 0; band < kHemisphereBands; ++band) {
        // These values are recorded into a display list once, so a later change of radius or
        // reflectionAngle would not reach the drawn ball.
        hemisphereStrip(band, radius, reflectionAngle, strip);
        glBegin(GL_QUAD_STRIP);
        for (const HemisphereVertex& v : strip) {
            glNormal3fv(v.normal);
            glTexCoord2fv(v.texCoord);
            glVertex3fv(v.position);
        }
        glEnd();
    }
}

} // namespace

void Controller::renderReflection() {
    static const GLfloat light_ambient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    static const GLfloat light_diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat light_specular[] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const GLfloat light_position[] = {-0.5f, 1.0f, 2.0f, 0.0f};

    if (!model) {
        model = std::make_unique<OBJModel>();
        model->initWithFile(Bundle::main().pathForResource("puzzle2", "obj").value_or(""));
    }

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // A view without area has no aspect ratio: leave the cleared image.
    if (!(surfaceContextSize.width > 0 && surfaceContextSize.height > 0))
        return;

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glViewport(0, 0, GLsizei(surfaceContextSize.width), GLsizei(surfaceContextSize.height));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is this close because the eye is inside the ball: a wall touching it 80
    // degrees off the axis has a depth of only 0.4 * cos 80 = 0.07.
    gluPerspective(reflectionAngle, surfaceContextSize.width / surfaceContextSize.height, 0.001,
                   10.0);
    const ReflectionView view = reflectionView(ball, camera);
    gluLookAt(view.eye[0], view.eye[1], view.eye[2], view.centre[0], view.centre[1], view.centre[2],
              view.up[0], view.up[1], view.up[2]);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    lightScene(light_ambient, light_diffuse, light_specular, light_position);

    model->renderRecorded();
}

void Controller::renderBall() {
    static GLuint ballList = 0;

    glEnable(surfaceTextureTarget);
    glBindTexture(surfaceTextureTarget, surfaceTexture);
    // Decal mode lays the image over the lit material by the texture's alpha instead of
    // multiplying the two.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);

    const GLfloat ambientDiffuse[] = {ballAmbientDiffuse[0], ballAmbientDiffuse[1],
                                      ballAmbientDiffuse[2], 1.0f};
    const GLfloat specular[] = {ballSpecular[0], ballSpecular[1], ballSpecular[2], 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ambientDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 25.0f);

    glMatrixMode(GL_MODELVIEW);
    // The light was placed under the earlier matrix, so replacing it here moves the ball alone.
    glLoadIdentity();
    float frame[16];
    ballFrame(ball, camera, frame);
    glMultMatrixf(frame);

    // No valid list is named 0, so 0 means not recorded yet. GL_COMPILE records without drawing;
    // the call below draws, the first time too.
    if (ballList == 0) {
        ballList = glGenLists(1);
        glNewList(ballList, GL_COMPILE);
        buildHemisphere();
        glEndList();
    }
    glCallList(ballList);

    glDisable(surfaceTextureTarget);
}
