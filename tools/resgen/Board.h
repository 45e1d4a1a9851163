#pragma once

#include "Maze.h"
#include "Mesh.h"

namespace resgen {

// Sizes of the board in world units; the floor's top lies at z = 0.
struct BoardSize {
    double cell = 2.0;         // distance between wall centre lines
    double wall = 0.4;         // wall thickness
    double wallHeight = 0.6;   // above the floor
    double slab = 0.3;         // floor thickness
    double hole = 1.2;         // side of a square hole in a dead end
    double floorTexture = 2.0; // world units covered by one floor image
    double wallTexture = 1.2;  // world units covered by one wall image
};

// The maze board: a closed floor slab with holes and a goal tile, and the walls as one
// seamless solid, open at the foot. Centred on the origin.
Mesh boardMesh(const Maze& maze, const BoardSize& size = {});

} // namespace resgen
