#include "Reading.h"

#include <cstdio>

namespace amstracker {

std::string formatReading(const Reading& reading) {
    // Large enough for three finite doubles at any magnitude; the C locale is never changed.
    char line[1024];
    std::snprintf(line, sizeof line, "%.2f %.2f %.2f\n", reading.x, reading.y, reading.z);
    return line;
}

} // namespace amstracker
