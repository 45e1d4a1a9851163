/*
 * Turns plain sample numbers into PNG, TIFF and JPEG files by way of libpng, libtiff and libjpeg.
 * Each writer opens the file, fixes the format settings, writes the rows from the top and closes,
 * throwing if the file cannot be opened. PNG and TIFF samples go through putSample to become
 * bytes, while JPEG samples already are bytes. Callers must supply a full image of samples, since
 * the loops index the vector by the given dimensions.
 */
#include "platform_image_fixtures.h"

#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

// Big-endian for PNG files, host order otherwise.
void putSample(std::vector<unsigned char>& out, uint32_t value, int bits, bool bigEndian) {
    // Depths are expected to be whole bytes, and anything under 8 bits would append nothing.
    int bytes = bits / 8;
    for (int i = 0; i < bytes; ++i) {
        // For 0x1234 at 16 bits the shifts are 8 then 0 when big-endian, giving 12 34, and
        // otherwise 0 then 8, giving 34 12.
        int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        out.push_back((unsigned char)(value >> shift));
    }
}

} // namespace

void writePng(const std::string& path, int width, int height, int colorType, int bitDepth,
              const std::vector<uint32_t>& samples) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The row length comes from the data, not the colour type: 12 samples in 2 rows make 6 per
    // row, or two RGB pixels. The height must not be zero.
    size_t perRow = samples.size() / height;
    for (int r = 0; r < height; ++r) {
        std::vector<unsigned char> row;
        for (size_t i = 0; i < perRow; ++i)
            putSample(row, samples[r * perRow + i], bitDepth, true);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void writeTiff(const std::string& path, int width, int height, const TiffLayout& layout,
               const std::vector<uint32_t>& samples) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        throw std::runtime_error("cannot write " + path);
    // TIFFSetField is variadic and converts nothing, so each value is cast to the type libtiff
    // expects for that tag.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(layout.samplesPerPixel));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(layout.bitsPerSample));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(layout.photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG,
                 uint16_t(layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    // This tag takes a count followed by an array, and is left out when every sample is a colour.
    if (!layout.extraSamples.empty())
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(layout.extraSamples.size()),
                     layout.extraSamples.data());
    int spp = layout.samplesPerPixel;
    // Separate planes need one pass over the rows per sample, while interleaved data needs a
    // single pass.
    int planes = layout.planar ? spp : 1;
    int perRow = layout.planar ? width : width * spp;
    for (int plane = 0; plane < planes; ++plane)
        for (int r = 0; r < height; ++r) {
            std::vector<unsigned char> row;
            for (int i = 0; i < perRow; ++i) {
                // Both forms read the same interleaved input. With width 2 and 3 samples, the last
                // sample of row 1's first pixel is (2 + 0) * 3 + 2 = 8 when planar, and 6 + 2 = 8
                // when interleaved.
                size_t index =
                    layout.planar ? size_t(r * width + i) * spp + plane : size_t(r * perRow + i);
                putSample(row, samples[index], layout.bitsPerSample, false);
            }
            TIFFWriteScanline(tif, row.data(), uint32_t(r), uint16_t(plane));
        }
    TIFFClose(tif);
}

void writeJpeg(const std::string& path, int width, int height, int components,
               const std::vector<uint8_t>& samples, const JpegOptions& options) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // Set before the compressor is created, so that creation can already report errors. The
    // standard handler exits the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    if (options.input)
        info.in_color_space = J_COLOR_SPACE(options.input);
    else
        info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that has to be chosen first, and every
    // override has to come after.
    jpeg_set_defaults(&info);
    if (options.stored)
        jpeg_set_colorspace(&info, J_COLOR_SPACE(options.stored));
    jpeg_set_quality(&info, 100, TRUE);
    // Colour is normally stored at half the resolution of the first component. Lowering that one's
    // factors to 1 puts them all at the same size. Setting the colour space resets the factors, so
    // this follows it.
    if (options.fullChroma)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    // The scan script depends on the stored colour space and must come after it is settled.
    if (options.progressive)
        jpeg_simple_progression(&info);
    info.arith_code = options.arithmetic;
    info.restart_in_rows = options.restartRows;
    jpeg_start_compress(&info, TRUE);
    for (int r = 0; r < height; ++r) {
        // libjpeg's row type is not const, though compression only reads the row. Row 1 of a
        // 2-pixel RGB image starts at byte 6.
        JSAMPROW row = const_cast<uint8_t*>(samples.data()) + size_t(r) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}
