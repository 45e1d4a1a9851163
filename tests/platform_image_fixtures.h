#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small image files written with the real libraries. Samples are given as
// numbers, one per sample, row by row from the top, interleaved.
void writePng(const std::string& path, int width, int height, int colorType, int bitDepth,
              const std::vector<uint32_t>& samples);

struct TiffLayout {
    int samplesPerPixel = 3;
    int bitsPerSample = 8;
    int photometric = 2; // RGB
    bool planar = false;
    std::vector<uint16_t> extraSamples; // EXTRASAMPLE_* of the samples after the colours
};
void writeTiff(const std::string& path, int width, int height, const TiffLayout& layout,
               const std::vector<uint32_t>& samples);

// Colour spaces are libjpeg's J_COLOR_SPACE values; 0 takes grey for one component
// and RGB for three, stored as libjpeg does by default.
struct JpegOptions {
    int input = 0, stored = 0;
    bool progressive = false, arithmetic = false, fullChroma = false;
    int restartRows = 0;
};
void writeJpeg(const std::string& path, int width, int height, int components,
               const std::vector<uint8_t>& samples, const JpegOptions& options = {});
