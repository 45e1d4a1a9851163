#pragma once

#include "Mesh.h"

namespace resgen {

// A closed unit sphere about the origin: an icosahedron whose faces are split in four
// `subdivisions` times, with the new corners pushed out to the sphere.
Mesh sphereMesh(int subdivisions);

} // namespace resgen
