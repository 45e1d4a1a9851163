#pragma once

class OBJModel;

// The main pass's shadow bracket: the maze and the ball cast into the stencil buffer and the
// shadowed pixels are darkened. Leaves both matrices at identity.
void castSceneShadows();

// A box of world points, corners lo and hi.
struct WorldBox {
    float lo[3], hi[3];
};

// Everything the main view draws, and so everything a shadow can fall on: the maze and
// the ball.
WorldBox shadowReceivers(const OBJModel& maze, const float ball[3], float radius);

// The window rectangle (x, y, width, height) that holds every pixel the box can cover under
// the projection (column order, model-view at identity) and the viewport, a pixel wider
// all round and no wider than the viewport. False when part of the box lies at or behind
// the eye, where no rectangle bounds it.
bool windowRectOf(const WorldBox& box, const float projection[16], const int viewport[4],
                  int rect[4]);
