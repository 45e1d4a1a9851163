/*
 * Loads small PNG, TIFF and JPEG files through BitmapImage and checks the layout it reports, the
 * bytes it holds and its refusal of broken input. The shared fixture writers make most of the
 * files, while the palette image is built here with libpng because writePng sets no palette. Each
 * load is asserted before the bitmap is used, since a failed load gives an empty result.
 */
#include <cstring>
#include <png.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include "model_test_files.h"
#include "platform/BitmapImage.h"
#include "platform_image_fixtures.h"

namespace {

// bitsPerPixel counts all the bits a pixel takes up, across planes and including padding, so it
// can exceed samples times depth.
struct Expected {
    int samples, bitsPerPixel;
    bool alpha, planar;
};

void expectLayout(const BitmapImage& b, int w, int h, Expected e) {
    EXPECT_EQ(b.pixelsWide(), w);
    EXPECT_EQ(b.pixelsHigh(), h);
    EXPECT_EQ(b.samplesPerPixel(), e.samples);
    EXPECT_EQ(b.bitsPerPixel(), e.bitsPerPixel);
    EXPECT_EQ(b.hasAlpha(), e.alpha);
    EXPECT_EQ(b.isPlanar(), e.planar);
    // Rows are padded to a multiple of four bytes: a single RGB pixel needs three bytes, so its
    // row takes at least four.
    EXPECT_EQ(b.bytesPerRow() % 4, 0);
}

TEST(BitmapImage, ReportsTheFilesOwnLayout) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        Expected expected;
    };
    std::vector<Case> cases;
    // Writes a 2 x 2 image with every sample set to 1. The channel count must match the colour
    // type, because writePng works out the row length from the number of samples.
    auto png = [&](const char* name, int type, int depth, int channels, Expected e) {
        std::string p = dir.path(std::string(name) + ".png");
        writePng(p, 2, 2, type, depth, std::vector<uint32_t>(4 * channels, 1));
        cases.push_back({name, p, e});
    };
    png("grey8", PNG_COLOR_TYPE_GRAY, 8, 1, {1, 8, false, false});
    png("grey-alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, {2, 32, true, false});
    png("rgb16", PNG_COLOR_TYPE_RGB, 16, 3, {3, 48, false, false});
    png("rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, {4, 32, true, false});

    auto tiff = [&](const char* name, TiffLayout layout, Expected e) {
        std::string p = dir.path(std::string(name) + ".tif");
        writeTiff(p, 2, 2, layout, std::vector<uint32_t>(4 * layout.samplesPerPixel, 1));
        cases.push_back({name, p, e});
    };
    // Each plane holds 8 bits per pixel, yet the three planes together still report 24.
    tiff("planar rgb", {3, 8, PHOTOMETRIC_RGB, true, {}}, {3, 24, false, true});
    // The fourth sample is an ink, so four samples alone must not be taken for alpha.
    tiff("cmyk", {4, 8, PHOTOMETRIC_SEPARATED, false, {}}, {4, 32, false, false});
    // Here the extra sample is declared as unassociated alpha, so it counts as both a sample and
    // alpha: 4 x 32 = 128 bits.
    tiff("rgba32", {4, 32, PHOTOMETRIC_RGB, false, {EXTRASAMPLE_UNASSALPHA}},
         {4, 128, true, false});
    // The undeclared fourth sample is not reported, so samples is 3, but it still occupies its 8
    // bits and the pixel stays at 32.
    tiff("rgb padded", {4, 8, PHOTOMETRIC_RGB, false, {EXTRASAMPLE_UNSPECIFIED}},
         {3, 32, false, false});

    std::string jpeg = dir.path("grey.jpg");
    writeJpeg(jpeg, 2, 2, 1, std::vector<uint8_t>(4, 100));
    cases.push_back({"jpeg grey", jpeg, {1, 8, false, false}});
    jpeg = dir.path("rgb.jpg");
    writeJpeg(jpeg, 2, 2, 3, std::vector<uint8_t>(12, 100));
    cases.push_back({"jpeg rgb", jpeg, {3, 24, false, false}});

    // The trace names the failing case, which the shared layout checks could not tell apart by
    // themselves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bitmap = BitmapImage::imageRepWithContentsOfFile(c.path);
        ASSERT_TRUE(bitmap);
        expectLayout(*bitmap, 2, 2, c.expected);
    }
}

TEST(BitmapImage, TopRowFirstAndSixteenBitSamplesInHostOrder) {
    TempDir dir;
    std::string p = dir.path("g.png");
    // PNG stores 16-bit samples high byte first, so a little-endian machine only reads these
    // values back if the loader swaps the bytes.
    writePng(p, 1, 2, PNG_COLOR_TYPE_GRAY, 16, {0x1234, 0xABCD});
    auto bitmap = BitmapImage::imageRepWithContentsOfFile(p);
    ASSERT_TRUE(bitmap);
    uint16_t top, bottom;
    // Copying the bytes avoids assuming that the buffer is aligned for 16-bit reads.
    std::memcpy(&top, bitmap->bitmapData(), 2);
    // The second row starts one full stride on, padding included, not two bytes on.
    std::memcpy(&bottom, bitmap->bitmapData() + bitmap->bytesPerRow(), 2);
    EXPECT_EQ(top, 0x1234);
    EXPECT_EQ(bottom, 0xABCD);

    p = dir.path("planar.tif");
    writeTiff(p, 1, 1, {3, 8, PHOTOMETRIC_RGB, true, {}}, {10, 20, 30});
    bitmap = BitmapImage::imageRepWithContentsOfFile(p);
    ASSERT_TRUE(bitmap);
    const unsigned char* d = bitmap->bitmapData();
    int stride = bitmap->bytesPerRow();
    EXPECT_EQ(d[0], 10);
    // Planes follow one another, and with a height of 1 each is exactly one stride long.
    EXPECT_EQ(d[stride], 20); // one plane per sample
    EXPECT_EQ(d[2 * stride], 30);
}

TEST(BitmapImage, PaletteComesOutAsColours) {
    TempDir dir;
    std::string p = dir.path("palette.png");
    FILE* f = std::fopen(p.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 1, 1, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The only pixel is index 0, which must come out as this colour in three 8-bit samples rather
    // than as the index itself.
    png_color palette[1] = {{200, 100, 50}};
    png_set_PLTE(png, info, palette, 1);
    // The palette has to be set before this call, which writes it out ahead of the image data.
    png_write_info(png, info);
    png_byte row[1] = {0};
    png_write_row(png, row);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so the loader below sees the whole file.
    std::fclose(f);

    auto bitmap = BitmapImage::imageRepWithContentsOfFile(p);
    ASSERT_TRUE(bitmap);
    expectLayout(*bitmap, 1, 1, {3, 24, false, false});
    EXPECT_EQ(bitmap->bitmapData()[0], 200);
    EXPECT_EQ(bitmap->bitmapData()[2], 50);
}

TEST(BitmapImage, NoneForMissingOrBrokenFiles) {
    TempDir dir;
    std::string good = dir.path("good.png");
    writePng(good, 8, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(8 * 8 * 3, 7));
    std::string bytes = stringOf(good);
    // Half the file still holds the PNG signature, so recognising the format is not enough to
    // accept it.
    std::string truncatedPng = dir.write("cut.png", bytes.substr(0, bytes.size() / 2));
    // The length is given because the literal contains zero bytes, and the string would otherwise
    // end at the first one.
    std::string tiffHeaderOnly = dir.write("cut.tif", std::string("II*\0\x08\0\0\0", 8));
    std::string jpegHeaderOnly = dir.write("cut.jpg", "\xFF\xD8\xFF\xE0");
    for (const std::string& p : {dir.path("missing.png"), dir.write("text.png", "not an image"),
                                 truncatedPng, tiffHeaderOnly, jpegHeaderOnly, dir.path("")})
        EXPECT_FALSE(BitmapImage::imageRepWithContentsOfFile(p)) << p;
}

} // namespace
