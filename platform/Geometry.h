#pragma once

#include <string>

// Screen geometry in the game's convention: origin at the bottom left, y up.
struct Point {
    float x = 0, y = 0;
};

struct Size {
    float width = 0, height = 0;
};

struct Rect {
    Point origin;
    Size size;
};

// "{640, 480}", as the platform writes sizes in log lines.
std::string stringFromSize(Size size);
