#pragma once

#include <array>
#include <optional>
#include <string>

namespace amstracker {

// Rows of the matrix that turns a sensor vector into the device frame.
using MountMatrix = std::array<std::array<double, 3>, 3>;

inline constexpr MountMatrix identityMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The kernel's text form: "a, b, c; d, e, f; g, h, i".
std::optional<MountMatrix> parseMountMatrix(const std::string& text);

std::array<double, 3> toDeviceFrame(const MountMatrix& m, const std::array<double, 3>& v);

} // namespace amstracker
