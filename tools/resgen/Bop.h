#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

constexpr int bopRate = 44100;

// The bump sound: a soft knock, a low thump that drops in pitch and dies away within
// a fraction of a second, with a touch of noise for the strike.
std::vector<int16_t> bopSamples();

// Writes mono 16-bit samples as an AIFF file. Returns false with a message when it cannot.
bool writeAiff(const std::string& path, const std::vector<int16_t>& samples, int rate);

} // namespace resgen
