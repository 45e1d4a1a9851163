#pragma once

#include "Geometry.h"

// From Qt's top-left origin to the game's bottom-left one, on a main screen of the
// given height.
Point pointFromTopLeft(int x, int y, int mainScreenHeight);
Rect rectFromTopLeft(int x, int y, int width, int height, int mainScreenHeight);
