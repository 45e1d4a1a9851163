#pragma once

#include <string>

namespace amstracker {

// Output unit: 1/44 g. The game reaches full tilt at 15 (default sensitivity), and
// 44 * sin(20 degrees) = 15.05, so tipping a laptop by about 20 degrees gives full tilt.
inline constexpr double countsPerG = 44.0;
inline constexpr double standardGravity = 9.80665; // m/s^2 per g

// One reading in the output unit and axis sense (see usageText).
struct Reading {
    double x = 0, y = 0, z = 0;
};

// From proper acceleration in g in the device frame (x toward the right edge, y toward the
// far edge, z out of the face; lying flat face up reads (0, 0, +1)). The game negates x and
// not y, so y is flipped here: tipping the right edge down then rolls the ball right, and
// tipping the far edge down rolls it away.
inline Reading readingFromG(double gx, double gy, double gz) {
    // + 0.0 turns a negated zero into 0, so a level sensor prints 0.00 and not -0.00.
    return {gx * countsPerG + 0.0, -gy * countsPerG + 0.0, gz * countsPerG + 0.0};
}

// "x y z\n" with two decimals, always with '.' as the decimal point.
std::string formatReading(const Reading& reading);

} // namespace amstracker
