/*
 * Packs colours into 8-bit RGB rows and writes them out as a PNG through libpng.
 */
#include "PngWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <png.h>

namespace resgen {

void Image::set(int x, int y, double r, double g, double b) {
    auto byte = [](double v) {
        // Clamping comes first, as a value outside 0 to 1 would wrap in the cast; 0.5 becomes 128.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(b);
}

bool writePng(const std::string& path, const Image& image) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so one branch cleans up for the calls
    // below. Both pointers are set before it and not changed after, so they still hold their
    // values then.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        std::fprintf(stderr, "%s: cannot write PNG\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, &image.rgb[static_cast<size_t>(y) * image.width * 3]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a failed close counts as a failed write.
    return std::fclose(file) == 0;
}

} // namespace resgen
