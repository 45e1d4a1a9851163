// The committed resources are exactly what the generator writes.
#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <png.h>
#include <set>
#include <unistd.h>
#include <vector>

#include "resources_files.h"

using namespace resources_test;
namespace fs = std::filesystem;

namespace {

// Files in resources/ that the generator does not write.
const std::set<std::string> handMade{"CMakeLists.txt", "Tiltwell.ui"};

// Only filenames go into the set, so two folders compare equal whatever order the iterator visits
// them in. Hand-made files are left out on both sides, so neither their presence nor their absence
// counts as a difference.
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!handMade.count(entry.path().filename().string()))
            out.insert(entry.path().filename().string());
    return out;
}

// The arguments reach the shell as they stand, so the caller must quote any path in them. The
// generator's stderr is discarded. A shell that did not exit normally gives -1, which no exit code
// can equal.
int resgen(const std::string& arguments) {
    const std::string command = std::string(RESGEN_PATH) + " " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a PNG holds once decoded: its size, its sample layout and its pixels as RGBA.
// The compressed bytes depend on the zlib that wrote them, the pixels do not.
struct DecodedImage {
    png_uint_32 width = 0, height = 0, format = 0;
    std::vector<png_byte> rgba;
    bool operator==(const DecodedImage&) const = default;
};

// Decodes in the two steps of libpng's simplified API: the first reads the header, the second the
// pixels. A file that cannot be read records a test failure here, so two unreadable files fail the
// test even though their empty results compare equal.
DecodedImage decodePng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    DecodedImage decoded;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return decoded;
    }
    decoded.width = image.width;
    decoded.height = image.height;
    // The file's own layout must be saved before the next line asks for RGBA. Otherwise an RGB
    // file and an opaque RGBA file with the same colours would pass as equal.
    decoded.format = image.format;
    image.format = PNG_FORMAT_RGBA;
    // The size follows from the format just set: a 2 by 2 image takes 2 * 2 * 4 = 16 bytes.
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr))
        ADD_FAILURE() << path << ": " << image.message;
    return decoded;
}

bool sameContent(const fs::path& a, const fs::path& b) {
    if (a.extension() == ".png")
        return decodePng(a) == decodePng(b);
    return readFile(a.string()) == readFile(b.string());
}

TEST(ResourceGenerator, RewritesTheCommittedFiles) {
    const fs::path out =
        fs::temp_directory_path() / ("tiltwell-resgen-" + std::to_string(getpid()));
    fs::remove_all(out);
    ASSERT_EQ(resgen("'" + (out / "fresh").string() + "'"), 0);
    const fs::path fresh = out / "fresh";
    const std::set<std::string> made = names(fresh);
    // A set comparison catches missing and surplus files alike. It does not stop the test, so the
    // loop below still names the files whose content differs.
    EXPECT_EQ(made, names(resourcesDir()));
    for (const std::string& name : made)
        EXPECT_TRUE(sameContent(fresh / name, fs::path(resourcesDir()) / name))
            << name << " differs: run resgen on resources/";
    fs::remove_all(out);
}

// Writes a 2 by 2 RGB image with the given zlib compression level.
fs::path writePng(const fs::path& path, int level, const png_byte (&pixels)[12]) {
    FILE* file = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a nonzero value, which skips the
    // writing and goes on to the cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_compression_level(png, level);
        png_set_IHDR(png, info, 2, 2, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // A row is 2 pixels of 3 bytes, so row 1 starts at pixels[6].
        for (int row = 0; row < 2; ++row)
            png_write_row(png, pixels + row * 6);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

// Another zlib, or another level, packs the same pixels into other bytes.
TEST(ResourceGenerator, ImagesCompareByTheirPixels) {
    const fs::path out =
        fs::temp_directory_path() / ("tiltwell-resgen-png-" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    const png_byte pixels[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    // One byte differs, 81 for 80: the green of the second row's first pixel.
    const png_byte changed[12] = {10, 20, 30, 40, 50, 60, 70, 81, 90, 100, 110, 120};
    const fs::path stored = writePng(out / "stored.png", 0, pixels);
    const fs::path packed = writePng(out / "packed.png", 9, pixels);
    const fs::path other = writePng(out / "other.png", 9, changed);

    // Unless the two files differ as bytes, the next check could not tell a pixel comparison from
    // a byte comparison.
    ASSERT_NE(readFile(stored.string()), readFile(packed.string()));
    EXPECT_TRUE(sameContent(stored, packed));
    EXPECT_FALSE(sameContent(packed, other));
    fs::remove_all(out);
}

} // namespace
