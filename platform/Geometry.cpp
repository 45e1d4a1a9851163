/*
 * Writes a size as text; %g drops trailing zeros, so 640.0 prints as 640.
 */
#include "Geometry.h"

#include <cstdio>

namespace {
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}
} // namespace

std::string stringFromSize(Size size) {
    return "{" + number(size.width) + ", " + number(size.height) + "}";
}
