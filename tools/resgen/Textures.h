#pragma once

#include "PngWriter.h"

namespace resgen {

// Every image tiles seamlessly, since the materials repeat them across the board.
Image floorImage(int size); // wooden planks with grain
Image wallImage(int size);  // bricks in running bond
Image goalImage(int size);  // a target, laid once over the goal cell

} // namespace resgen
