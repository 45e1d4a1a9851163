#pragma once

#include "Geometry.h"

// Pointer position and the main screen's visible frame, both in screen
// coordinates with the origin at the bottom left of the main screen.
Point mouseLocation();
Rect mainScreenVisibleFrame();
