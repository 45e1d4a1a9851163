#pragma once

#include <string>

namespace resgen {

// The cel-shading ramp: 32 grey levels in three bands, one number a line.
std::string rampText();

} // namespace resgen
