#pragma once

#include <cstdint>

namespace resgen {

// Value noise on a lattice that wraps every `period` cells, so images made from it
// tile without a seam.
class TileNoise {
  public:
    TileNoise(uint64_t seed, int period) : seed_(seed), period_(period) {}
    // x and y in lattice cells; result in [0, 1].
    double at(double x, double y) const;
    // Several octaves, each twice as fine and half as strong; result in [0, 1].
    double fractal(double x, double y, int octaves) const;

  private:
    double lattice(int x, int y, int period) const;
    double at(double x, double y, int period) const;

    uint64_t seed_;
    int period_;
};

// A hash of integers to [0, 1), for per-brick or per-plank variation.
double hashUnit(uint64_t seed, int a, int b);

} // namespace resgen
