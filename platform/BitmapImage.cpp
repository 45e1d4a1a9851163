/*
 * Reads PNG, JPEG and TIFF files into BitmapImage objects that keep the samples much as stored.
 * imageRepWithContentsOfFile looks at the first bytes and hands over to one reader. Each reader
 * gets the layout from its library, passes it through sizeAllowed before it allocates the pixel
 * buffer, and then decodes into rows padded by rowBytes. A reader that fails returns null, so a
 * caller gets a whole image object or none. PNG and JPEG errors arrive by longjmp, which is why
 * their header and row steps are separate functions with a setjmp each.
 */
#include "BitmapImage.h"

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

// Beyond this an image cannot be a texture anyway, and the buffer math stays safe.
constexpr long long kMaxSide = 65536;
// One GiB, the limit for a pixel buffer here and also for any single allocation inside libtiff.
constexpr long long kMaxBytes = 1LL << 30;

// Rounds the bits up to whole bytes, then the bytes up to a multiple of 4. A row of 3 pixels at 24
// bits has 72 bits, so 9 bytes, padded to 12.
long long rowBytes(long long width, long long bits) {
    return ((width * bits + 7) / 8 + 3) / 4 * 4;
}

// The sides and bits are bounded before the multiplication, so it cannot overflow: at most 2^26
// bits a row and 2^16 rows. 16384 x 16384 at 32 bits comes to exactly 2^30 bytes and passes; one
// more row is refused.
bool sizeAllowed(long long width, long long height, long long bitsPerPixel) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && bitsPerPixel > 0 &&
           bitsPerPixel <= 1024 && rowBytes(width, bitsPerPixel) * height <= kMaxBytes;
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// ---- PNG --------------------------------------------------------------------

struct PngHeader {
    png_uint_32 width, height;
    int bitDepth, channels;
    bool alpha;
    png_size_t rowBytes;
};

// libpng requires that an error handler does not return. The jump lands in the setjmp of whichever
// read function is running.
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// Only trivially destructible locals between setjmp and longjmp.
bool readPngHeader(png_structp png, png_infop info, PngHeader* header) {
    // setjmp gives 0 on the direct call and 1 when pngError jumps back. readPngRows needs a setjmp
    // of its own because a jump into a function that has already returned is undefined.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    // A palette is not a sample layout of its own: its entries are the colours.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // Expands indexes to 8-bit RGB. With a tRNS chunk the entries also have opacity, which
        // becomes a fourth channel.
        png_set_palette_to_rgb(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_tRNS_to_alpha(png);
    }
    // PNG stores 16-bit samples high byte first, so a little-endian host has to swap them to get
    // host order.
    if (bitDepth == 16 && std::endian::native == std::endian::little)
        png_set_swap(png);
    png_set_interlace_handling(png);
    // Applies the transformations asked for above to the info struct. The getters below then
    // describe the rows as they will be delivered: a 4-bit palette image reports 8 bits and 3 or 4
    // channels.
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    header->bitDepth = png_get_bit_depth(png, info);
    header->channels = png_get_channels(png, info);
    header->alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    header->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool readPngRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    // Reads the chunks after the pixels too, so an error there also rejects the image.
    png_read_end(png, nullptr);
    return true;
}

std::unique_ptr<BitmapImage> readPng(FILE* file) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return nullptr;
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<BitmapImage> result;
    PngHeader h{};
    if (info) {
        png_init_io(png, file);
        // Has to precede png_read_info, which then fails on a header with a side above the limit.
        png_set_user_limits(png, kMaxSide, kMaxSide);
        if (readPngHeader(png, info, &h)) {
            int bitsPerPixel = h.bitDepth * h.channels;
            long long stride = rowBytes(h.width, bitsPerPixel);
            // libpng writes h.rowBytes bytes through each row pointer, so a row must not be longer
            // than the stride between them.
            if (sizeAllowed(h.width, h.height, bitsPerPixel) && (long long)h.rowBytes <= stride) {
                // Both vectors live in this frame rather than in readPngRows, so a longjmp there
                // skips no destructor and they are released normally.
                std::vector<unsigned char> data(size_t(stride) * h.height);
                std::vector<png_bytep> rows(h.height);
                for (png_uint_32 r = 0; r < h.height; ++r)
                    rows[r] = data.data() + size_t(stride) * r;
                if (readPngRows(png, rows.data()))
                    result = std::make_unique<BitmapImage>(int(h.width), int(h.height), h.channels,
                                                           h.bitDepth, bitsPerPixel, h.alpha, false,
                                                           std::move(data));
            }
        }
    }
    // Reached after success and failure alike. info is null if its creation failed, and then only
    // the read struct is destroyed.
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return result;
}

// ---- JPEG -------------------------------------------------------------------

struct JpegError {
    // Must stay the first member: libjpeg only knows the address of manager, and jpegErrorExit
    // casts that address back to the whole JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. Like that one it must not
// return.
void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void jpegMessage(j_common_ptr) {}

bool readJpegHeader(jpeg_decompress_struct* info, JpegError* error, FILE* file) {
    if (setjmp(error->jump))
        return false;
    jpeg_stdio_src(info, file);
    jpeg_read_header(info, TRUE);
    // libjpeg can turn YCCK into CMYK but neither of them into RGB, so four-ink files stay at 4
    // components. Grey stays at 1 and the rest is asked for as RGB with 3.
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
        info->out_color_space = JCS_CMYK;
    else if (info->jpeg_color_space == JCS_GRAYSCALE)
        info->out_color_space = JCS_GRAYSCALE;
    else
        info->out_color_space = JCS_RGB;
    // Settles the output size and component count, which readJpeg needs for its buffer before any
    // row is read.
    jpeg_start_decompress(info);
    return true;
}

bool readJpegRows(jpeg_decompress_struct* info, JpegError* error, unsigned char* data,
                  size_t stride) {
    if (setjmp(error->jump))
        return false;
    // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked out afresh
    // on each pass.
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = data + stride * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    return true;
}

std::unique_ptr<BitmapImage> readJpeg(FILE* file) {
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegErrorExit;
    error.manager.output_message = jpegMessage;
    jpeg_create_decompress(&info);
    std::unique_ptr<BitmapImage> result;
    if (readJpegHeader(&info, &error, file)) {
        int channels = info.output_components;
        int bitsPerPixel = 8 * channels;
        if (sizeAllowed(info.output_width, info.output_height, bitsPerPixel)) {
            size_t stride = size_t(rowBytes(info.output_width, bitsPerPixel));
            std::vector<unsigned char> data(stride * info.output_height);
            if (readJpegRows(&info, &error, data.data(), stride))
                result = std::make_unique<BitmapImage>(int(info.output_width),
                                                       int(info.output_height), channels, 8,
                                                       bitsPerPixel, false, false, std::move(data));
        }
    }
    jpeg_destroy_decompress(&info);
    return result;
}

// ---- TIFF -------------------------------------------------------------------

void tiffQuiet(const char*, const char*, va_list) {}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Layouts that are not plain samples (palettes, YCbCr, tiles and the like) come
// out as 8-bit RGBA, the way libtiff decodes them.
std::unique_ptr<BitmapImage> readTiffAsRGBA(TIFF* tif, uint32_t width, uint32_t height) {
    if (!sizeAllowed(width, height, 32))
        return nullptr;
    // One 32-bit value per pixel. Rows of 4-byte pixels are aligned already, so pixel i of the
    // raster goes to byte 4 * i with no row padding.
    std::vector<uint32_t> raster(size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return nullptr;
    std::vector<unsigned char> data(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        // libtiff packs a pixel into an integer. Taking it apart with its macros gives the byte
        // order R, G, B, A on hosts of either endianness.
        data[4 * i] = TIFFGetR(raster[i]);
        data[4 * i + 1] = TIFFGetG(raster[i]);
        data[4 * i + 2] = TIFFGetB(raster[i]);
        data[4 * i + 3] = TIFFGetA(raster[i]);
    }
    return std::make_unique<BitmapImage>(int(width), int(height), 4, 8, 32, true, false,
                                         std::move(data));
}

std::unique_ptr<BitmapImage> readTiff(const std::string& path) {
    // The handlers are global to libtiff, so the static initialiser installs them once, on the
    // first TIFF read.
    static bool quiet = [] {
        TIFFSetErrorHandler(tiffQuiet);
        TIFFSetWarningHandler(tiffQuiet);
        return true;
    }();
    (void)quiet;
    // libtiff sizes its own buffers from the tags (a strip of all rows, say); a file
    // of a few bytes may ask for gigabytes. Hold it to the bound our buffers keep.
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kMaxBytes);
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFOpenExt(path.c_str(), "r", options.get()));
    if (!tif)
        return nullptr;
    TIFF* t = tif.get();
    uint32_t width = 0, height = 0;
    uint16_t spp = 1, bps = 1, config = PLANARCONFIG_CONTIG, photometric = 0;
    uint16_t extraCount = 0;
    uint16_t* extraTypes = nullptr;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &config);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    // A file without the photometric tag counts as not plain and takes the RGBA path.
    bool plain = TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric) &&
                 (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE ||
                  photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_SEPARATED);
    if (!plain || TIFFIsTiled(t) || spp == 0 || bps == 0)
        return readTiffAsRGBA(t, width, height);

    bool planar = config == PLANARCONFIG_SEPARATE;
    bool alpha = false;
    int padding = 0; // extra samples that carry neither colour nor alpha
    // Only packed images count padding. In a planar image an extra sample has a plane of its own,
    // so it stays in the sample count and the number of planes matches.
    for (uint16_t i = 0; i < extraCount && extraTypes; ++i) {
        if (extraTypes[i] == EXTRASAMPLE_ASSOCALPHA || extraTypes[i] == EXTRASAMPLE_UNASSALPHA)
            alpha = true;
        else if (!planar)
            ++padding;
    }
    // Four 8-bit samples with one unspecified extra give samples 3 while bitsPerPixel stays 32, so
    // readers step over the unused byte. If the padding would use up all samples, it is not
    // subtracted.
    int samples = spp - (padding < spp ? padding : 0);
    long long bitsPerPixel = (long long)spp * bps; // both may be up to 65535
    if (!sizeAllowed(width, height, bitsPerPixel))
        return nullptr;

    int planes = planar ? spp : 1;
    // A planar row holds one sample per pixel, a packed row holds them all. The int cast of
    // bitsPerPixel further down is in range because sizeAllowed caps it at 1024.
    long long stride = rowBytes(width, planar ? bps : bitsPerPixel);
    // For separate planes this is the size of one plane's row. A scanline longer than the stride
    // would spill into the next row, so it is refused.
    tmsize_t scanline = TIFFScanlineSize(t);
    if (scanline <= 0 || scanline > stride)
        return nullptr;
    std::vector<unsigned char> data(size_t(stride) * height * planes);
    std::vector<unsigned char> row(static_cast<size_t>(scanline));
    // Goes plane by plane with rows in rising order, since libtiff decodes compressed strips
    // sequentially. With a height of 100, row 5 of plane 1 is stored as row 105.
    for (int plane = 0; plane < planes; ++plane)
        for (uint32_t r = 0; r < height; ++r) {
            if (TIFFReadScanline(t, row.data(), r, uint16_t(plane)) < 0)
                return nullptr;
            // Copies just the decoded bytes; the padding at the end of the row keeps the zeros
            // from the vector.
            std::memcpy(data.data() + size_t(stride) * (size_t(plane) * height + r), row.data(),
                        row.size());
        }
    return std::make_unique<BitmapImage>(int(width), int(height), samples, bps, int(bitsPerPixel),
                                         alpha, planar, std::move(data));
}

// Needs at least 4 readable bytes. The first two give the byte order, the next two the version in
// that order: 42 for classic TIFF, 43 for BigTIFF.
bool isTiff(const unsigned char* m) {
    bool little = m[0] == 'I' && m[1] == 'I' && (m[2] == 42 || m[2] == 43) && m[3] == 0;
    bool big = m[0] == 'M' && m[1] == 'M' && m[2] == 0 && (m[3] == 42 || m[3] == 43);
    return little || big;
}

} // namespace

BitmapImage::BitmapImage(int width, int height, int samplesPerPixel, int bitsPerSample,
                         int bitsPerPixel, bool hasAlpha, bool planar,
                         std::vector<unsigned char> pixels)
    : width(width), height(height), samples(samplesPerPixel), sampleBits(bitsPerSample),
      pixelBits(bitsPerPixel), alpha(hasAlpha), planar(planar), data(std::move(pixels)) {
    // Negative sizes count as zero here, so they cannot wrap to a huge size_t. A buffer longer
    // than needed is kept as it is.
    size_t planes = planar ? size_t(samples > 0 ? samples : 0) : 1;
    size_t needed = size_t(bytesPerRow()) * size_t(height > 0 ? height : 0) * planes;
    if (data.size() < needed)
        data.resize(needed, 0);
}

// Five pixels of 8-bit RGB take 16 bytes packed (15 padded), but 8 bytes in each plane when planar
// (5 padded).
int BitmapImage::bytesPerRow() const {
    if (width <= 0)
        return 0;
    return int(rowBytes(width, planar ? sampleBits : pixelBits));
}

std::unique_ptr<BitmapImage> BitmapImage::imageRepWithContentsOfFile(const std::string& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return nullptr;
    // The type is judged by content, not by the file name. The checks on got keep a short file
    // from matching on the zeros that fill the rest of magic.
    unsigned char magic[8] = {};
    size_t got = std::fread(magic, 1, sizeof magic, file.get());
    // The decoders expect to start at the signature, so the bytes read for the test are given
    // back.
    std::rewind(file.get());
    if (got == 8 && png_sig_cmp(magic, 0, 8) == 0)
        return readPng(file.get());
    if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        return readJpeg(file.get());
    if (got >= 4 && isTiff(magic)) {
        // libtiff opens the file again by path, so this handle is closed first.
        file.reset();
        return readTiff(path);
    }
    return nullptr;
}
