#define GL_GLEXT_PROTOTYPES 1
#include "OBJModel.h"

#include "ShadowVolume.h"
#include "algebra3.h"
#include "platform/SystemLog.h"

namespace {

// The light travels down and away; w = 0 keeps translations from moving it.
const vec4 shadowLightDirection = {{0.75, -1.0, -1.0, 0.0}};

const GLuint allStencilBits = ~GLuint(0);

// The fixed light in the coordinates of the model placed by the current model-view matrix.
Vector lightInModelSpace() {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const mat4 placement(m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14],
                         m[3], m[7], m[11], m[15]);
    const vec4 l = placement.inverse() * shadowLightDirection;
    return Vector(float(l[0]), float(l[1]), float(l[2]));
}

} // namespace

void OBJModel::castShadow() {
    if (shadowList == 0) {
        Vector light = lightInModelSpace();
        markLitFaces(*this, light);
        const GLuint list = glGenLists(1);
        if (list == 0) {
            // Stays unbuilt; the next call tries again.
            static bool reported = false;
            if (!reported)
                systemLog("shadow volume not built: no display list name available");
            reported = true;
            return;
        }
        shadowList = list;
        glNewList(shadowList, GL_COMPILE);
        doShadowPass(&light);
        glEndList();
    }

    // One replay counts both sides: those facing the eye add one where they pass the depth
    // test, those facing away take one off. Counts that wrap at the ends make the order of
    // the sides immaterial, so a pixel ends as the two replays of culled sides leave it.
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    glCallList(shadowList);
    if (culling)
        glEnable(GL_CULL_FACE);
    // Left as the second of those replays would leave them.
    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
}

void OBJModel::doShadowPass(Vector* light) {
    const std::vector<ShadowStrip> strips = silhouetteStrips(*this, *light);
    for (const ShadowStrip& strip : strips) {
        glBegin(GL_TRIANGLE_STRIP);
        for (const Vector& corner : strip.corner)
            glVertex3fv(&corner.x);
        glEnd();
    }
    systemLog("shadow map has %d/%d faces", int(strips.size()), faceCount);
}

void OBJModel::startShadows() {
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
                 GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 40, allStencilBits);
}

void OBJModel::finishShadows() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glFrontFace(GL_CCW);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0, 0, 0, 0.3f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilFunc(GL_NOTEQUAL, 0, allStencilBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glLoadIdentity();

    // In device coordinates under both identities: the whole view, nearer than the scene.
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(-10, 10, -0.2f);
    glVertex3f(-10, -10, -0.2f);
    glVertex3f(10, 10, -0.2f);
    glVertex3f(10, -10, -0.2f);
    glEnd();

    glPopAttrib();
}
