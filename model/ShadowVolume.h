#pragma once

#include <vector>

#include "Vector.h"

class OBJModel;

// Each silhouette edge is swept this many light vectors away from the caster.
constexpr float kShadowExtrusion = 100.0f;

// One side of a shadow volume: the edge A-B and its copy swept along the light,
// in the order a triangle strip takes them (A, A', B, B').
struct ShadowStrip {
    Vector corner[4];
};

// Sets every face's lit flag (visible): 1 when the face is turned toward the light
// travelling along `light`, else 0. Edge-on, degenerate and NaN faces are not lit.
void markLitFaces(OBJModel& model, Vector light);

// The sides of the volume, from the lit faces' silhouette edges in face and edge
// order. Reads the lit flags that markLitFaces set.
std::vector<ShadowStrip> silhouetteStrips(const OBJModel& model, Vector light);

// The strips gathered into groups that lie near one another, each to be counted over a
// window rectangle of its own. Every strip is in one group. Counts that wrap make the order
// of the strips immaterial.
std::vector<std::vector<ShadowStrip>> groupNearbyStrips(const std::vector<ShadowStrip>& strips);

// The window rectangle that holds points, under a matrix that maps them to clip coordinates
// (column order) and a viewport.
class WindowBounds {
  public:
    WindowBounds(const float toClip[16], const int viewport[4]);
    void add(const Vector& point);
    // False once a point lay at or behind the eye: then no rectangle holds what joins them.
    bool bounded() const { return inFront; }
    bool empty() const { return x0 > x1; }
    // x, y, width and height of the points' rectangle, a pixel wider all round, within the
    // viewport.
    void rect(int out[4]) const;

  private:
    float m[16];
    int view[4];
    float x0, y0, x1, y1;
    bool inFront = true;
};

// Adds to the bounds the part of a strip that lies at or above a world height, its points
// placed in the world by `place` (column order).
void addStripAbove(WindowBounds& bounds, const ShadowStrip& strip, const float place[16],
                   float height);
