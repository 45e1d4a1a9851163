// The committed images, bump sound and shading ramp open with the libraries the game uses
// and have the shape the game expects.
#include <gtest/gtest.h>

#include <cmath>
#include <png.h>
#include <set>
#include <sndfile.h>

#include "resources_files.h"

using namespace resources_test;

namespace {

std::string at(const std::string& name) {
    return resourcesDir() + "/" + name;
}

// Clearing the lowest set bit leaves nothing only for a single bit: 256 & 255 is 0, but 96 & 95 is
// 64. Zero needs its own test.
bool powerOfTwo(unsigned v) {
    return v != 0 && (v & (v - 1)) == 0;
}

class Image : public testing::TestWithParam<const char*> {};

TEST_P(Image, IsAPowerOfTwoRgbPngWithVisibleDetail) {
    png_image image{};
    // libpng refuses the read unless the version is set in an otherwise zeroed struct.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, at(GetParam()).c_str())) << image.message;
    EXPECT_TRUE(powerOfTwo(image.width)) << image.width;
    EXPECT_TRUE(powerOfTwo(image.height)) << image.height;
    // Must come before the next assignment: until then format describes the file, afterwards it is
    // the layout requested, from which PNG_IMAGE_SIZE works out the buffer.
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << "8-bit RGB, no alpha";
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));

    double sum = 0, square = 0;
    const size_t count = pixels.size() / 3;
    for (size_t i = 0; i < count; ++i) {
        // The weights add up to 1, so brightness runs from 0 to 1.
        const double y =
            (0.3 * pixels[i * 3] + 0.59 * pixels[i * 3 + 1] + 0.11 * pixels[i * 3 + 2]) / 255;
        sum += y;
        square += y * y;
    }
    const double mean = sum / count;
    // Standard deviation, as the mean square less the squared mean. Half the pixels at 0.4 and
    // half at 0.5 give 0.05, which passes.
    EXPECT_GT(std::sqrt(square / count - mean * mean), 0.04) << "too plain to see";
    EXPECT_GT(mean, 0.2) << "too dark to see under the game's light";
}

INSTANTIATE_TEST_SUITE_P(
    Resources, Image, testing::Values("floor.png", "wall.png", "goal.png"), [](const auto& info) {
        // Test names may not contain a dot, so "floor.png" becomes "floor".
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

TEST(BumpSound, IsAShortSoftKnock) {
    // libsndfile wants the struct zeroed before opening a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open(at("Bop.aif").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.samplerate, 44100);
    // Between 4410 and 8820 frames, or 0.1 to 0.2 seconds.
    EXPECT_GE(info.frames, 44100 / 10);
    EXPECT_LE(info.frames, 44100 / 5);
    std::vector<double> wave(static_cast<size_t>(info.frames));
    EXPECT_EQ(sf_readf_double(file, wave.data(), info.frames), info.frames);
    sf_close(file);

    size_t loudest = 0;
    for (size_t i = 0; i < wave.size(); ++i)
        if (std::abs(wave[i]) > std::abs(wave[loudest]))
            loudest = i;
    EXPECT_LT(loudest, 44100u / 50) << "the knock peaks within 20 ms";
    // Samples read as doubles are scaled to the range -1 to 1, so these limits are fractions of
    // full scale.
    EXPECT_GT(std::abs(wave[loudest]), 0.3);
    EXPECT_LT(std::abs(wave[loudest]), 0.95) << "no clipping";

    // Covers from up to but not including to; the range must not be empty.
    auto rms = [&](size_t from, size_t to) {
        double s = 0;
        for (size_t i = from; i < to; ++i)
            s += wave[i] * wave[i];
        return std::sqrt(s / (to - from));
    };
    const size_t tenMs = 441;
    // The last 20 ms must be under a twentieth of the first 20 ms, about 26 dB quieter.
    EXPECT_LT(rms(wave.size() - 2 * tenMs, wave.size()), 0.05 * rms(0, 2 * tenMs)) << "dies away";
    EXPECT_LT(std::abs(wave.back()), 0.01) << "ends without a click";

    // A low thump, not a beep: few zero crossings in the first 60 ms.
    int crossings = 0;
    for (size_t i = 1; i < 6 * tenMs; ++i)
        crossings += (wave[i - 1] < 0) != (wave[i] < 0);
    // Two crossings make one cycle, and the halving is in whole numbers: 47 crossings count as 23
    // cycles, about 383 Hz, while 48 reach 400 and fail.
    EXPECT_LT(crossings / 2 / 0.06, 400.0) << "Hz";
}

TEST(ShadingRamp, HoldsThirtyTwoLevelsInAFewBands) {
    const std::string text = readFile(at("Shader.txt"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The loop below takes only lines that end in a newline, so an unended last one would be
    // dropped unnoticed.
    ASSERT_EQ(text.back(), '\n');
    std::vector<double> levels;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        size_t used = 0;
        levels.push_back(std::stod(line, &used));
        // stod stops at the first character it can't use, so "0.5x" would read as 0.5 with 3 of 4
        // characters used.
        EXPECT_EQ(used, line.size()) << line;
        EXPECT_LT(line.size(), 255u);
    }
    ASSERT_EQ(levels.size(), 32u);
    // Equal neighbours are allowed; they form the bands counted below.
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end())) << "darkest away from the light";
    for (double v : levels) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    const size_t bands = std::set<double>(levels.begin(), levels.end()).size();
    EXPECT_GE(bands, 3u);
    EXPECT_LE(bands, 4u);
}

} // namespace
