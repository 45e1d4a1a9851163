/*
 * Paints three square images pixel by pixel, each pixel worked out on its own. Planks and bricks
 * come from splitting the coordinates by division and remainder, the target from the distance to
 * the centre. The base colour is then varied with noise and stored through put. Noise and hash
 * seeds are fixed numbers, so changing one changes the committed pictures.
 */
#include "Textures.h"

#include <algorithm>
#include <cmath>

#include "Noise.h"

namespace resgen {

namespace {

constexpr double pi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb shade(Rgb c, double f) {
    return {c.r * f, c.g * f, c.b * f};
}

void put(Image& image, int x, int y, Rgb c) {
    image.set(x, y, c.r, c.g, c.b);
}

} // namespace

Image floorImage(int size) {
    constexpr int planks = 8;
    // The size must be at least 8, or width is 0 and the row division below fails; a multiple of 8
    // gives whole rows. At 256 a plank is 32 by 128 with a gap of 4.
    const int width = size / planks, length = size / 2, gap = std::max(1, size / 64);
    const TileNoise warp(11, 4), fleck(12, 16);
    const Rgb wood{0.66, 0.45, 0.26}, dark{0.40, 0.24, 0.12};
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        const int row = y / width, inRow = y % width;
        const int offset = static_cast<int>(hashUnit(21, row, 0) * 4) * (length / 4);
        for (int x = 0; x < size; ++x) {
            // The remainder wraps a plank cut by the right edge round to the left, where it keeps
            // its number and so its tone.
            const int along = (x + offset) % size;
            const int plank = along / length;
            const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
            // Grain: lines along the plank, bent by low-frequency noise.
            const double bend = warp.fractal(u * 4, v * 4, 3) * 6.0;
            const double grain = 0.5 + 0.5 * std::sin((inRow * 0.3 + bend + plank * 1.7) * 1.3);
            const double tone = 0.85 + 0.3 * hashUnit(22, row, plank);
            // Cubing keeps the dark lines narrow: a grain of 0.5 mixes in 0.45 * 0.125, about 0.06
            // of the dark colour.
            Rgb c = shade(mix(wood, dark, 0.45 * std::pow(grain, 3.0)), tone);
            c = shade(c, 0.92 + 0.16 * fleck.fractal(u * 16, v * 16, 2));
            if (inRow < gap || along % length < gap)
                c = shade(dark, 0.45);
            put(image, x, y, c);
        }
    }
    return image;
}

Image wallImage(int size) {
    constexpr int rows = 8, perRow = 4;
    const int height = size / rows, length = size / perRow, mortar = std::max(2, size / 40);
    const TileNoise grit(31, 16), stain(32, 4);
    const Rgb brick{0.58, 0.27, 0.19}, mortarColor{0.72, 0.70, 0.64};
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        const int row = y / height, inRow = y % height;
        for (int x = 0; x < size; ++x) {
            // Odd rows shift by half a brick. At size 256, x = 255 gives 31 and x = 0 gives 32,
            // both in brick 0, so its tone carries across the seam.
            const int along = (x + (row % 2) * (length / 2)) % size;
            const int index = along / length, inBrick = along % length;
            const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
            const double speck = grit.fractal(u * 16, v * 16, 2);
            Rgb c;
            if (inRow < mortar || inBrick < mortar) {
                c = shade(mortarColor, 0.85 + 0.2 * speck);
            } else {
                const double tone = 0.8 + 0.35 * hashUnit(33, row, index);
                // Bricks darken a little toward their edges, as if slightly rounded.
                const int edge = std::min(
                    {inRow - mortar, height - 1 - inRow, inBrick - mortar, length - 1 - inBrick});
                // Distances 0, 1 and 2 give 0.8, 0.866 and 0.932, a near-even climb to 1.0.
                const double rim = edge < 3 ? 0.8 + 0.066 * edge : 1.0;
                c = shade(brick, tone * rim * (0.8 + 0.35 * speck));
                c = mix(c, Rgb{0.35, 0.3, 0.28}, 0.25 * stain.fractal(u * 4, v * 4, 2));
            }
            put(image, x, y, c);
        }
    }
    return image;
}

Image goalImage(int size) {
    const TileNoise grit(41, 16);
    const Rgb gold{0.95, 0.76, 0.22}, red{0.70, 0.12, 0.10}, rim{0.25, 0.18, 0.10};
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at pixel centres keeps the target symmetric about the middle of the image.
            const double u = (x + 0.5) / size - 0.5, v = (y + 0.5) / size - 0.5;
            const double r = std::sqrt(u * u + v * v) * 2; // 1 at the middle of each side
            const double border = std::max(std::abs(u), std::abs(v)) * 2;
            Rgb c;
            // The frame wins over the corners, and those over the rings, which are 0.2 wide: r =
            // 0.3 gives 1, red, and r = 0.5 gives 2, gold.
            if (border > 0.94)
                c = rim;
            else if (r > 0.9)
                c = mix(gold, rim, 0.35);
            else
                c = (static_cast<int>(r * 5) % 2 == 0) ? gold : red;
            const double n = grit.fractal(static_cast<double>(x) / size * 16,
                                          static_cast<double>(y) / size * 16, 2);
            // The cosine runs one full cycle per ring and is brightest where rings meet.
            c = shade(c, 0.88 + 0.2 * n + 0.05 * std::cos(r * pi * 10));
            put(image, x, y, c);
        }
    return image;
}

} // namespace resgen
