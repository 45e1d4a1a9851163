/*
 * Builds the ramp text by repeating each band's level, one per line: 11 + 11 + 10 gives 32.
 */
#include "Ramp.h"

namespace resgen {

std::string rampText() {
    struct Band {
        const char* level;
        int lines;
    };
    std::string out;
    for (Band band : {Band{"0.3", 11}, Band{"0.6", 11}, Band{"0.9", 10}})
        for (int i = 0; i < band.lines; ++i)
            out += std::string(band.level) + "\n";
    return out;
}

} // namespace resgen
