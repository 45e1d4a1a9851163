#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace resgen {

// An 8-bit RGB image, rows from the top.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;

    Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {}
    void set(int x, int y, double r, double g, double b);
};

// Writes the image as an 8-bit RGB PNG with no time stamp, so equal images give equal
// files. Returns false (with a message on the error stream) when it cannot.
bool writePng(const std::string& path, const Image& image);

} // namespace resgen
