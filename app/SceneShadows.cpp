#include "SceneShadows.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Controller.h"
#include "model/OBJModel.h"

namespace {

// How far below the lowest receiver the floor of the receivers is promised.
constexpr float receiverFloorMargin = 0.05f;

void extend(WorldBox& box, const float p[3]) {
    for (int i = 0; i < 3; ++i) {
        box.lo[i] = std::min(box.lo[i], p[i]);
        box.hi[i] = std::max(box.hi[i], p[i]);
    }
}

// Only the pixels of the maze and the ball can show a shadow: elsewhere the view is cleared
// to black, which darkening leaves black. So the counting and the darkening keep to their
// rectangle. And only the parts of the volumes above the lowest of them can be in front of
// one, while the eye looks down on them all: the volumes are counted only where those
// parts fall, not a hundred light lengths away.
void keepShadowsToReceivers() {
    const WorldBox receivers = shadowReceivers(*model, ball, radius);
    float projection[16];
    int viewport[4], rect[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    if (windowRectOf(receivers, projection, viewport, rect)) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect[0], rect[1], rect[2], rect[3]);
    }
    if (camera[2] > receivers.hi[2])
        OBJModel::setShadowReceiverFloor(receivers.lo[2] - receiverFloorMargin);
}

} // namespace

WorldBox shadowReceivers(const OBJModel& maze, const float ball[3], float radius) {
    const float r = std::fabs(radius);
    WorldBox box{{ball[0] - r, ball[1] - r, ball[2] - r}, {ball[0] + r, ball[1] + r, ball[2] + r}};
    for (int i = 0; i < maze.vertexCount; ++i)
        extend(box, &maze.vertices[i].x);
    return box;
}

bool windowRectOf(const WorldBox& box, const float projection[16], const int viewport[4],
                  int rect[4]) {
    WindowBounds bounds(projection, viewport);
    for (int corner = 0; corner < 8; ++corner)
        bounds.add(Vector(corner & 1 ? box.hi[0] : box.lo[0], corner & 2 ? box.hi[1] : box.lo[1],
                          corner & 4 ? box.hi[2] : box.lo[2]));
    if (!bounds.bounded())
        return false;
    bounds.rect(rect);
    return true;
}

void castSceneShadows() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The scissor box is the caller's again afterwards.
    glPushAttrib(GL_SCISSOR_BIT);
    OBJModel::startShadows();
    keepShadowsToReceivers();
    model->castShadow();
    glTranslatef(ball[0], ball[1], ball[2]);
    glScalef(radius, radius, radius);
    sphereModel->castShadow();
    OBJModel::setShadowReceiverFloor(NAN);
    OBJModel::finishShadows();
    glPopAttrib();
}
