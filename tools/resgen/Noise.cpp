/*
 * Computes repeatable noise by hashing integer lattice points, so no table is stored. fractal adds
 * up octaves of at, which blends the hashed values of the four lattice points around a position.
 */
#include "Noise.h"

#include <cmath>

namespace resgen {

double hashUnit(uint64_t seed, int a, int b) {
    // The cast to uint32_t keeps a negative b from sign-extending into the upper half, where a
    // sits.
    uint64_t z =
        seed ^ (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) ^ static_cast<uint32_t>(b);
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits and divides by 2^53, which a double holds exactly, so the result stays
    // below 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

double TileNoise::lattice(int x, int y, int period) const {
    // % keeps the sign: with period 4, -1 gives -1, then 3 after adding 4.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    return hashUnit(seed_ + static_cast<uint64_t>(period), wrap(x), wrap(y));
}

double TileNoise::at(double x, double y, int period) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    // Its slope is zero at 0 and 1, so neighbouring cells join without a crease.
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = lattice(ix, iy, period), b = lattice(ix + 1, iy, period);
    const double c = lattice(ix, iy + 1, period), d = lattice(ix + 1, iy + 1, period);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

double TileNoise::at(double x, double y) const {
    return at(x, y, period_);
}

double TileNoise::fractal(double x, double y, int octaves) const {
    double sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        const int scale = 1 << o;
        // The period grows with the scale, so all octaves repeat over the same distance.
        sum += weight * at(x * scale, y * scale, period_ * scale);
        total += weight;
        weight *= 0.5;
    }
    // Three octaves weigh 1.75 in total. octaves must be at least 1, or this is 0 / 0.
    return sum / total;
}

} // namespace resgen
