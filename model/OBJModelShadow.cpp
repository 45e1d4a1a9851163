#define GL_GLEXT_PROTOTYPES 1
#include "OBJModel.h"

#include <algorithm>
#include <cmath>

#include "ShadowVolume.h"
#include "algebra3.h"
#include "platform/SystemLog.h"

namespace {

// The light travels down and away; w = 0 keeps translations from moving it.
const vec4 shadowLightDirection = {{0.75, -1.0, -1.0, 0.0}};

const GLuint allStencilBits = ~GLuint(0);

float receiverFloor = NAN;

// Counts wrap only with room for them: a ray crosses far fewer sides than half of eight
// bits' worth. With fewer bits the counting saturates, side by side in two replays.
constexpr GLint wrappingStencilBits = 8;

bool countsWrap() {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits >= wrappingStencilBits;
}

// In device coordinates under both identities: the whole view, nearer than the scene.
void sendViewQuad() {
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(-10, 10, -0.2f);
    glVertex3f(-10, -10, -0.2f);
    glVertex3f(10, 10, -0.2f);
    glVertex3f(10, -10, -0.2f);
    glEnd();
}

void sendStrips(const std::vector<ShadowStrip>& strips) {
    for (const ShadowStrip& strip : strips) {
        glBegin(GL_TRIANGLE_STRIP);
        for (const Vector& corner : strip.corner)
            glVertex3fv(&corner.x);
        glEnd();
    }
}

// a x b, column order.
void multiply(const float a[16], const float b[16], float out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = sum;
        }
}

void intersect(int rect[4], const int limit[4]) {
    const int x0 = std::max(rect[0], limit[0]), y0 = std::max(rect[1], limit[1]);
    const int x1 = std::min(rect[0] + rect[2], limit[0] + limit[2]);
    const int y1 = std::min(rect[1] + rect[3], limit[1] + limit[3]);
    rect[0] = x0, rect[1] = y0, rect[2] = std::max(0, x1 - x0), rect[3] = std::max(0, y1 - y0);
}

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
        buildShadowPieces(light);
    }

    if (countsWrap()) {
        // One replay counts both sides: those facing the eye add one where they pass the
        // depth test, those facing away take one off. With counts that wrap, the order of the
        // sides does not matter; finishShadows sets the counts that end below zero back to
        // zero, as the saturating replays below would have left them.
        const bool culling = glIsEnabled(GL_CULL_FACE);
        glDisable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
        glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
        replayShadowVolume();
        if (culling)
            glEnable(GL_CULL_FACE);
    } else {
        glFrontFace(GL_CCW);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        replayShadowVolume();
    }
    // Left as the second, decrementing replay of the culled sides leaves them.
    glFrontFace(GL_CW);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
    if (!countsWrap())
        replayShadowVolume();
}

void OBJModel::replayShadowVolume() {
    if (std::isnan(receiverFloor) || shadowPieces.size() < 2)
        glCallList(shadowList);
    else
        countShadowPieces();
}

void OBJModel::doShadowPass(Vector* light) {
    const std::vector<ShadowStrip> strips = silhouetteStrips(*this, *light);
    sendStrips(strips);
    systemLog("shadow map has %d/%d faces", int(strips.size()), faceCount);
}

// The same strips as the volume's list, in the same form, so that each is drawn exactly as
// that list draws it.
void OBJModel::buildShadowPieces(Vector light) {
    for (std::vector<ShadowStrip>& strips : groupNearbyStrips(silhouetteStrips(*this, light))) {
        const GLuint list = glGenLists(1);
        if (list == 0) {
            // The whole volume's list serves instead.
            for (const ShadowPiece& piece : shadowPieces)
                glDeleteLists(piece.list, 1);
            shadowPieces.clear();
            return;
        }
        glNewList(list, GL_COMPILE);
        sendStrips(strips);
        glEndList();
        shadowPieces.push_back({list, std::move(strips)});
    }
}

// A strip's fragments that can pass the depth test on a receiver lie above the floor: the
// eye looks down on every receiver, so whatever is in front of one is higher than it. Each
// piece is drawn whole, as the volume's list draws it, but the scissor box keeps it to the
// rectangle of its parts above the floor, which spares the rasteriser the rest. A change of
// box costs the renderer about as much as it spares, so the widest piece goes last under the
// caller's own box, which so is restored without one more change.
void OBJModel::countShadowPieces() {
    float place[16], projection[16], toClip[16];
    int viewport[4], box[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, place);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
    const int* limit = scissored ? box : viewport;
    multiply(projection, place, toClip);

    struct Drawn {
        GLuint list;
        int rect[4];
    };
    std::vector<Drawn> drawn;
    for (const ShadowPiece& piece : shadowPieces) {
        WindowBounds bounds(toClip, viewport);
        for (const ShadowStrip& strip : piece.strips)
            addStripAbove(bounds, strip, place, receiverFloor);
        Drawn d{piece.list, {limit[0], limit[1], limit[2], limit[3]}};
        if (bounds.bounded()) {
            if (bounds.empty())
                continue;
            bounds.rect(d.rect);
            intersect(d.rect, limit);
        }
        if (d.rect[2] > 0 && d.rect[3] > 0)
            drawn.push_back(d);
    }
    if (drawn.empty())
        return;
    auto area = [](const Drawn& d) { return long(d.rect[2]) * d.rect[3]; };
    std::swap(*std::max_element(drawn.begin(), drawn.end(),
                                [&](const Drawn& a, const Drawn& b) { return area(a) < area(b); }),
              drawn.back());

    glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i + 1 < drawn.size(); ++i) {
        glScissor(drawn[i].rect[0], drawn[i].rect[1], drawn[i].rect[2], drawn[i].rect[3]);
        glCallList(drawn[i].list);
    }
    if (drawn.size() > 1)
        glScissor(box[0], box[1], box[2], box[3]);
    if (!scissored)
        glDisable(GL_SCISSOR_TEST);
    glCallList(drawn.back().list);
}

void OBJModel::setShadowReceiverFloor(float height) {
    receiverFloor = height;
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
    glLoadIdentity();
    glFrontFace(GL_CCW);
    if (countsWrap()) {
        // A count that wrapped below zero (a ray that slipped into a volume where its open
        // near end lies, and left it through a side) lies in the upper half of the range.
        glStencilFunc(GL_LEQUAL, 1 << (wrappingStencilBits - 1), allStencilBits);
        glStencilOp(GL_KEEP, GL_ZERO, GL_ZERO);
        sendViewQuad();
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glColor4f(0, 0, 0, 0.3f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStencilFunc(GL_NOTEQUAL, 0, allStencilBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    sendViewQuad();

    glPopAttrib();
}
