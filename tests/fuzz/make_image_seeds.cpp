// Writes the image fuzzer's seeds: one small file of each layout the bitmap reader
// takes, PNG, TIFF and JPEG. Usage: make_image_seeds FOLDER
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "tests/platform_image_fixtures.h"

namespace {

// Set in main before a writer runs; each writer puts its file under this path, named after its
// case.
std::string folder;

// Sample values that differ from pixel to pixel, within the given number of bits.
uint32_t sample(size_t i, int bits) {
    // The product is taken in 64 bits and then cut to the width. At 8 bits, i = 1 gives 177 and i
    // = 2 gives 354 - 256 = 98. The multiplier is odd, so no value repeats within 2^bits
    // consecutive indices.
    uint64_t range = bits >= 32 ? 0x100000000ull : (1ull << bits);
    return uint32_t((i * 2654435761ull) % range);
}

// Packs one row of samples of any width, most significant bits first (as PNG and
// TIFF both store narrow samples); wide samples in the given byte order.
std::vector<unsigned char> packRow(size_t first, size_t count, int bits, bool bigEndian) {
    // Rounded up to whole bytes: 5 samples of 4 bits are 20 bits, so 3 bytes. The bytes start at
    // zero, which the OR below relies on.
    std::vector<unsigned char> row((count * bits + 7) / 8);
    for (size_t i = 0; i < count; ++i) {
        uint32_t v = sample(first + i, bits);
        if (bits < 8) {
            // At 4 bits, sample 0 is shifted by 4 into the high half and sample 1 by 0 into the
            // low half. A width below 8 has to divide 8, or a sample would straddle two bytes.
            row[i * bits / 8] |= (unsigned char)(v << (8 - bits - (i * bits) % 8));
            continue;
        }
        int bytes = bits / 8;
        // 0x1234 comes out as 12 34 in big-endian order and as 34 12 otherwise; at 8 bits the
        // order makes no difference.
        for (int b = 0; b < bytes; ++b)
            row[i * bytes + b] = (unsigned char)(v >> (8 * (bigEndian ? bytes - 1 - b : b)));
    }
    return row;
}

// ---- PNG --------------------------------------------------------------------

struct PngCase {
    const char* name;
    int colorType, bitDepth;
    bool interlaced = false, transparency = false;
};

int pngChannels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1; // grey, palette
    }
}

void writePng(const PngCase& c) {
    // A width of 5 leaves the last byte of a row partly filled at 1, 2 or 4 bits per pixel.
    const int width = 5, height = 3;
    FILE* f = std::fopen((folder + "/" + c.name + ".png").c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, c.bitDepth, c.colorType,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    int entries = 1 << c.bitDepth;
    std::vector<png_color> palette(static_cast<size_t>(entries));
    std::vector<png_byte> alpha(static_cast<size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        // The casts wrap modulo 256: entry 7 has red 280 - 256 = 24.
        palette[i] = {png_byte(i * 40), png_byte(255 - i * 20), png_byte(i * 7)};
        alpha[i] = png_byte(255 - i);
    }
    if (c.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette.data(), entries);
    if (c.transparency && c.colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_tRNS(png, info, alpha.data(), entries, nullptr);
    // The fields are index, red, green, blue and grey, so a pixel whose samples are all 1 is the
    // transparent one.
    png_color_16 key{0, 1, 1, 1, 1};
    if (c.transparency && c.colorType != PNG_COLOR_TYPE_PALETTE)
        png_set_tRNS(png, info, nullptr, 0, &key);
    png_write_info(png, info);
    int perRow = width * pngChannels(c.colorType);
    std::vector<std::vector<unsigned char>> rows;
    std::vector<png_bytep> pointers;
    for (int r = 0; r < height; ++r)
        rows.push_back(packRow(size_t(r * perRow), size_t(perRow), c.bitDepth, true));
    // The pointers lead into rows, which must stay alive until png_write_image returns. That call
    // takes the whole image at once and makes the passes of an interlaced file by itself.
    for (auto& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// ---- TIFF -------------------------------------------------------------------

struct TiffCase {
    const char* name;
    int samples, bits, photometric;
    std::vector<uint16_t> extra = {};
    bool planar = false, tiled = false, bigEndian = false;
    int compression = COMPRESSION_NONE;
    int format = SAMPLEFORMAT_UINT;
};

void writeTiff(const TiffCase& c) {
    // 20 by 18 with tiles of 16 by 16 gives four tiles, three of them reaching past the image.
    const int width = c.tiled ? 20 : 5, height = c.tiled ? 18 : 3;
    // The mode letter sets the byte order of the file. Samples are handed over in the machine's
    // own order, taken here as little-endian, and libtiff swaps them if the file differs, which is
    // why packRow gets false below.
    TIFF* t = TIFFOpen((folder + "/" + c.name + ".tif").c_str(), c.bigEndian ? "wb" : "wl");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(c.samples));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(c.bits));
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(c.format));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(c.photometric));
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(c.compression));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                 uint16_t(c.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    if (!c.extra.empty())
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(c.extra.size()), c.extra.data());
    // One entry per possible index, wrapped to 16 bits: entry 8 is 72000 - 65536 = 6464. The same
    // table serves red, green and blue, so the palette is grey.
    std::vector<uint16_t> map(size_t(1) << c.bits);
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = uint16_t(i * 9000);
    if (c.photometric == PHOTOMETRIC_PALETTE)
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    // Lets the rows go in as RGB, with libtiff converting them to YCbCr. The tag belongs to the
    // JPEG codec, so the compression has to be set first.
    if (c.compression == COMPRESSION_JPEG)
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    // Separate planes hold one sample per pixel each, so planar RGB is 3 planes of 1; otherwise it
    // is 1 plane of 3.
    int planes = c.planar ? c.samples : 1;
    int perPixel = c.planar ? 1 : c.samples;
    if (c.tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(16));
        TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(16));
        for (uint32_t y = 0; y < uint32_t(height); y += 16)
            for (uint32_t x = 0; x < uint32_t(width); x += 16)
                for (int p = 0; p < planes; ++p) {
                    // A tile is passed at full size even at the image's edges. Its rows of 16
                    // pixels end on a byte boundary, so the tile can be packed as one long row.
                    // The first index differs by tile: 0, 16, 112 and 128.
                    auto tile = packRow(x + y * 7 + p, size_t(16 * 16 * perPixel), c.bits, false);
                    TIFFWriteTile(t, tile.data(), x, y, 0, uint16_t(p));
                }
    } else {
        // With 2 rows to a strip the 3-row image gets a full strip and a short one. JPEG strips
        // come in multiples of 16 rows when chroma is halved vertically.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(c.compression == COMPRESSION_JPEG ? 16 : 2));
        for (int p = 0; p < planes; ++p)
            for (int r = 0; r < height; ++r) {
                // The index runs on across rows and planes: in planar RGB, plane 1 starts at
                // sample 15.
                auto row = packRow(size_t((p * height + r) * width * perPixel),
                                   size_t(width * perPixel), c.bits, false);
                TIFFWriteScanline(t, row.data(), uint32_t(r), uint16_t(p));
            }
    }
    TIFFClose(t);
}

// ---- JPEG -------------------------------------------------------------------

struct JpegCase {
    const char* name;
    int components;
    JpegOptions options;
};

void writeJpeg(const JpegCase& c) {
    // Neither side is a multiple of 8, so blocks at the right and bottom edges lie partly outside
    // the image.
    const int width = 19, height = 11;
    std::vector<uint8_t> samples;
    for (size_t i = 0; i < size_t(width * height * c.components); ++i)
        samples.push_back(uint8_t(sample(i, 8)));
    writeJpeg(folder + "/" + c.name + ".jpg", width, height, c.components, samples, c.options);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_image_seeds FOLDER\n");
        return 2;
    }
    folder = argv[1];
    std::filesystem::create_directories(folder);

    const PngCase pngs[] = {
        {"grey1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey8-key", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey-alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey-alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"rgb8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette8", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette4-alpha", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"rgb8-interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"grey-alpha16-interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
    };
    for (const PngCase& c : pngs)
        writePng(c);

    // What the extra sample after the colours stands for: separate alpha, alpha already multiplied
    // into the colours, or nothing defined.
    const uint16_t unassociated = EXTRASAMPLE_UNASSALPHA, associated = EXTRASAMPLE_ASSOCALPHA,
                   unspecified = EXTRASAMPLE_UNSPECIFIED;
    const TiffCase tiffs[] = {
        {"rgb8", 3, 8, PHOTOMETRIC_RGB},
        {"rgb16-big-endian", 3, 16, PHOTOMETRIC_RGB, {}, false, false, true},
        {"rgba8", 4, 8, PHOTOMETRIC_RGB, {unassociated}},
        {"rgba16-premultiplied", 4, 16, PHOTOMETRIC_RGB, {associated}},
        {"rgba32", 4, 32, PHOTOMETRIC_RGB, {unassociated}},
        {"rgb-float",
         3,
         32,
         PHOTOMETRIC_RGB,
         {},
         false,
         false,
         false,
         COMPRESSION_NONE,
         SAMPLEFORMAT_IEEEFP},
        {"rgb8-padded", 4, 8, PHOTOMETRIC_RGB, {unspecified}},
        {"grey1", 1, 1, PHOTOMETRIC_MINISBLACK},
        {"grey8-white-is-zero", 1, 8, PHOTOMETRIC_MINISWHITE},
        {"grey16", 1, 16, PHOTOMETRIC_MINISBLACK},
        {"grey-alpha8", 2, 8, PHOTOMETRIC_MINISBLACK, {unassociated}},
        {"rgb8-planar", 3, 8, PHOTOMETRIC_RGB, {}, true},
        {"cmyk8", 4, 8, PHOTOMETRIC_SEPARATED},
        {"palette4", 1, 4, PHOTOMETRIC_PALETTE},
        {"palette8", 1, 8, PHOTOMETRIC_PALETTE},
        {"rgb8-tiled", 3, 8, PHOTOMETRIC_RGB, {}, false, true},
        {"rgb8-lzw", 3, 8, PHOTOMETRIC_RGB, {}, false, false, false, COMPRESSION_LZW},
        {"rgba8-deflate",
         4,
         8,
         PHOTOMETRIC_RGB,
         {unassociated},
         false,
         false,
         false,
         COMPRESSION_ADOBE_DEFLATE},
        {"grey8-packbits",
         1,
         8,
         PHOTOMETRIC_MINISBLACK,
         {},
         false,
         false,
         false,
         COMPRESSION_PACKBITS},
        {"ycbcr-jpeg", 3, 8, PHOTOMETRIC_YCBCR, {}, false, false, false, COMPRESSION_JPEG},
    };
    for (const TiffCase& c : tiffs)
        writeTiff(c);

    // Options that are not named keep the defaults of JpegOptions.
    const JpegCase jpegs[] = {
        {"grey", 1, {}},
        {"ycc420", 3, {}},
        {"ycc444-restarts", 3, {.fullChroma = true, .restartRows = 1}},
        {"rgb-stored-as-rgb", 3, {.stored = JCS_RGB}},
        {"progressive", 3, {.progressive = true}},
        {"arithmetic", 3, {.arithmetic = true}},
        {"cmyk", 4, {.input = JCS_CMYK}},
        {"ycck", 4, {.input = JCS_CMYK, .stored = JCS_YCCK}},
    };
    for (const JpegCase& c : jpegs)
        writeJpeg(c);
    return 0;
}
