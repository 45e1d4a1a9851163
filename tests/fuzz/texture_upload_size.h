#pragma once

#include <cstddef>
#include <optional>

#include "platform/BitmapImage.h"

// What glTexImage2D reads from a bitmap that the texture loader hands to it: the
// loader's choice of components and sample size, rows at the bitmap's own row
// alignment (the unpack alignment the loader leaves at OpenGL's default of 4).
namespace texture_upload {

constexpr size_t kRowAlignment = 4;

struct Pixels {
    size_t components, bytesPerComponent;
};

// From a file: the sample size from bits per pixel over samples per pixel, and one
// or three colour samples, each with or without alpha.
inline std::optional<Pixels> fromFile(const BitmapImage& b) {
    if (b.isPlanar() || b.samplesPerPixel() <= 0)
        return std::nullopt;
    int bits = b.bitsPerPixel() / b.samplesPerPixel();
    if (bits != 8 && bits != 16 && bits != 32)
        return std::nullopt;
    int colours = b.hasAlpha() ? b.samplesPerPixel() - 1 : b.samplesPerPixel();
    if (colours != 1 && colours != 3)
        return std::nullopt;
    return Pixels{size_t(colours + (b.hasAlpha() ? 1 : 0)), size_t(bits / 8)};
}

// From an image in memory: RGB or RGBA, the sample size from bits per pixel alone.
inline std::optional<Pixels> fromImage(const BitmapImage& b) {
    if (b.isPlanar())
        return std::nullopt;
    int bits = b.hasAlpha() ? int(b.bitsPerPixel() * 0.75) : b.bitsPerPixel();
    if (bits != 24 && bits != 48 && bits != 96)
        return std::nullopt;
    return Pixels{b.hasAlpha() ? 4u : 3u, size_t(bits / 24)};
}

// The unpack rule of OpenGL: rows start on multiples of the alignment unless a
// component is at least that wide; the last row is read only to its last pixel.
inline size_t bytesRead(const BitmapImage& b, Pixels p) {
    size_t width = size_t(b.pixelsWide()), height = size_t(b.pixelsHigh());
    if (width == 0 || height == 0)
        return 0;
    size_t row = width * p.components * p.bytesPerComponent;
    size_t stride = p.bytesPerComponent >= kRowAlignment
                        ? row
                        : (row + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    return (height - 1) * stride + row;
}

// Whether everything the reader promises about a bitmap holds: positive size, rows on
// the alignment, all rows (of every plane) in the buffer, and every upload inside it.
inline bool fitsItsBuffer(const BitmapImage& b) {
    if (b.pixelsWide() <= 0 || b.pixelsHigh() <= 0 || b.bytesPerRow() % kRowAlignment != 0)
        return false;
    size_t planes = b.isPlanar() ? size_t(b.samplesPerPixel()) : 1;
    if (size_t(b.bytesPerRow()) * size_t(b.pixelsHigh()) * planes > b.dataSize())
        return false;
    for (std::optional<Pixels> p : {fromFile(b), fromImage(b)})
        if (p && bytesRead(b, *p) > b.dataSize())
            return false;
    return true;
}

} // namespace texture_upload
