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
