/*
 * Checks how image files and bitmaps in memory become OpenGL textures. Each test makes an image,
 * calls the loader with stderr captured, then asks OpenGL about the bound texture. The small query
 * helpers rely on the loader leaving its new texture bound, and tests bind 0 beforehand so that a
 * failed load can be told from a successful one. The last test uses no fixture, because it needs a
 * thread without a context.
 */
#include <functional>
#include <png.h>
#include <tiffio.h>

#include <gtest/gtest.h>

#include "model/MTLLoader.h"
#include "model/Texture.h"
#include "model_test_files.h"
#include "platform/BitmapImage.h"
#include "platform_image_fixtures.h"
#include "tests/support/GLTestContext.h"

namespace {

// Gives 0 when no texture is bound.
GLint boundTexture() {
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    return name;
}

// Asks about whichever texture is bound at the moment, so the binding must be checked first.
GLint level0(GLenum parameter) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, parameter, &value);
    return value;
}

// The first sample of the texture's first row, read back as a byte.
int firstSample(GLenum format) {
    // The buffer is far larger than the images read here: 4 by 2 texels of RGBA take 32 bytes.
    std::vector<unsigned char> texels(4096);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, texels.data());
    return texels[0];
}

class Texture : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(gl.valid());
        // A known start: any other binding after a load was made by the loader.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    GLTestContext gl;
    TempDir dir;
};

// Every sample of the image is `other` except the top-left one, which is `first`.
std::vector<uint32_t> samples(int width, int height, int perPixel, uint32_t first, uint32_t other) {
    // Widening the first factor makes the whole product a size_t. The result needs at least one
    // sample, since the first is set below.
    std::vector<uint32_t> s(size_t(width) * height * perPixel, other);
    s[0] = first;
    return s;
}

TEST_F(Texture, CommonLayoutsFromFiles) {
    struct Case {
        const char* name;
        std::string path;
        GLenum format; // 0: fails, with the message
        const char* message;
        int topByte;
    };
    // Width and height differ, so a mix-up of the two would show.
    const int W = 4, H = 2;
    // The file is written while the table of cases is being built, so each path already names a
    // finished image.
    auto png = [&](const char* name, int type, int depth, int channels) {
        std::string p = dir.path(std::string(name) + ".png");
        // For 16 bits the value is 0x1234, so the high byte is 0x12. If the two bytes were taken
        // in the wrong order, the texture would show 0x34.
        uint32_t first = depth == 16 ? 0x1234 : 0x12;
        writePng(p, W, H, type, depth, samples(W, H, channels, first, 0xFF));
        return p;
    };
    auto tiff = [&](const char* name, TiffLayout layout) {
        std::string p = dir.path(std::string(name) + ".tif");
        uint32_t first = layout.bitsPerSample == 32 ? 0x12345678u : 0x12u;
        writeTiff(p, W, H, layout, samples(W, H, layout.samplesPerPixel, first, 0xFF));
        return p;
    };
    // The last three must fail. The padded image has 32 bits per pixel over 3 samples, which is no
    // usable sample size. The CMYK one has four samples without alpha, where one or three colours
    // are needed. The planar one is refused for its layout.
    Case cases[] = {
        {"grey 8", png("g8", PNG_COLOR_TYPE_GRAY, 8, 1), GL_LUMINANCE, nullptr, 0x12},
        {"grey alpha 8", png("ga8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2), GL_LUMINANCE_ALPHA, nullptr,
         0x12},
        {"grey alpha 16", png("ga16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2), GL_LUMINANCE_ALPHA,
         nullptr, 0x12},
        {"rgb 8", png("rgb8", PNG_COLOR_TYPE_RGB, 8, 3), GL_RGB, nullptr, 0x12},
        {"rgba 8", png("rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4), GL_RGBA, nullptr, 0x12},
        {"rgb 16", png("rgb16", PNG_COLOR_TYPE_RGB, 16, 3), GL_RGB, nullptr, 0x12},
        {"rgba 16", png("rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, 4), GL_RGBA, nullptr, 0x12},
        {"rgba 32", tiff("rgba32", {4, 32, PHOTOMETRIC_RGB, false, {EXTRASAMPLE_ASSOCALPHA}}),
         GL_RGBA, nullptr, 0x12},
        {"rgb padded", tiff("pad", {4, 8, PHOTOMETRIC_RGB, false, {EXTRASAMPLE_UNSPECIFIED}}), 0,
         "GetOpenGLTexture: Can't handle bits per sample of 32/3.\n", 0},
        {"cmyk", tiff("cmyk", {4, 8, PHOTOMETRIC_SEPARATED, false, {}}), 0,
         "GetOpenGLTexture sample confused: 4, 32, 0, 4, 2\n", 0},
        {"planar", tiff("planar", {3, 8, PHOTOMETRIC_RGB, true, {}}), 0,
         "GetOpenGLTexture: Can't handle planar images.\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unbinding between cases keeps an earlier texture from hiding that a failing case made
        // none.
        glBindTexture(GL_TEXTURE_2D, 0);
        testing::internal::CaptureStderr();
        GLuint name = GetOpenGLTextureFromPath(c.path);
        std::string log = testing::internal::GetCapturedStderr();
        if (!c.format) {
            EXPECT_EQ(name, kNoTexture);
            EXPECT_EQ(log, c.message);
            EXPECT_EQ(boundTexture(), 0); // failed before any texture was made
            continue;
        }
        ASSERT_NE(name, kNoTexture);
        EXPECT_EQ(log, "");
        // The level and parameter queries below read this binding.
        EXPECT_EQ(boundTexture(), GLint(name));
        EXPECT_EQ(level0(GL_TEXTURE_INTERNAL_FORMAT), GLint(c.format));
        EXPECT_EQ(level0(GL_TEXTURE_WIDTH), W);
        EXPECT_EQ(level0(GL_TEXTURE_HEIGHT), H);
        // Top row first, wide samples in host order: the high byte of the first sample.
        EXPECT_NEAR(firstSample(c.format), c.topByte, 1);
        // The filter has to be set by the loader. OpenGL's default for shrinking uses mipmaps, and
        // a texture with level 0 alone would be incomplete under it.
        GLint wrap = 0, minFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        EXPECT_EQ(wrap, GL_REPEAT);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(Texture, NarrowRowsAreReadAtTheirOwnStart) {
    std::string p = dir.path("narrow.png");
    // A row of one RGB pixel is 3 bytes, padded to 4 in the bitmap. The second row must be read
    // from byte 4, so its red is 40.
    writePng(p, 1, 2, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60});
    ASSERT_NE(GetOpenGLTextureFromPath(p), kNoTexture);
    unsigned char texels[6] = {};
    // Without padding the two rows take 6 bytes and the second starts at texels[3]. At the default
    // alignment of 4 the read would run past the array.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    EXPECT_EQ(texels[0], 10);
    EXPECT_EQ(texels[3], 40);
}

TEST_F(Texture, UnreadableFileLogsOneLine) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetOpenGLTextureFromPath(dir.write("bad.png", "nope")), kNoTexture);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_NE(log.find("bad.png"), std::string::npos);
}

// llvmpipe's largest texture side is 16384: a valid image that OpenGL will not take.
TEST_F(Texture, ImageOpenGLRefusesGivesNoTextureAndOneLineNamingIt) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Adding to the limit keeps the image too wide on any driver; with a limit of 16384 it is
    // 20000.
    const int wide = int(largest) + 3616;
    std::string p = dir.path("long strip.png");
    writePng(p, wide, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<uint32_t>(size_t(wide) * 4 * 3, 200));
    // The same size as a bitmap in memory, where there is no path to name, so the expected line
    // goes on with the largest size.
    Image image;
    image.addRepresentation(std::make_unique<BitmapImage>(
        wide, 4, 3, 8, 24, false, false, std::vector<unsigned char>(size_t(wide) * 4 * 3)));
    const std::string size = std::to_string(wide) + " x 4 image";
    struct Case {
        const char* what;
        std::function<GLuint()> make;
        std::string line;
    } cases[] = {
        {"from a file", [&] { return GetOpenGLTextureFromPath(p); }, size + " " + p},
        {"in memory", [&] { return GetOpenGLTexture(image); }, size + " (largest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // glGetError gives one pending error per call. Draining them first means that the check at
        // the end sees what the loader left and nothing older.
        while (glGetError() != GL_NO_ERROR) {
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(c.make(), kNoTexture);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("GetOpenGLTexture: OpenGL refused the " + c.line), std::string::npos)
            << log;
        // The refused texture must not stay bound.
        EXPECT_EQ(boundTexture(), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "no error is left for a later check";
    }
}

std::unique_ptr<BitmapImage> bitmap(int w, int h, int samples, int bits, bool alpha,
                                    bool planar = false) {
    // Bits per pixel are samples times bits with no padding: 3 samples of 16 give 48.
    return std::make_unique<BitmapImage>(w, h, samples, bits, samples * bits, alpha, planar,
                                         std::vector<unsigned char>{});
}

TEST_F(Texture, FromImageInMemory) {
    struct Case {
        const char* name;
        std::vector<std::unique_ptr<BitmapImage>> reps;
        GLenum format; // 0: fails
        const char* message;
        bool nameMade;
        int width;
    };
    std::vector<Case> cases;
    // Cases are added one by one because a unique_ptr cannot be copied out of an initializer list.
    auto add = [&](const char* name, std::vector<std::unique_ptr<BitmapImage>> reps, GLenum f,
                   const char* message, bool made, int width) {
        cases.push_back({name, std::move(reps), f, message, made, width});
    };
    std::vector<std::unique_ptr<BitmapImage>> r;
    r.push_back(bitmap(4, 4, 4, 8, true));
    add("rgba 8", std::move(r), GL_RGBA, "", true, 4);
    // A vector that was moved from has no promised content, so it is cleared before it is filled
    // again.
    r.clear();
    r.push_back(bitmap(2, 2, 3, 16, false));
    add("rgb 16", std::move(r), GL_RGB, "", true, 2);
    r.clear();
    r.push_back(bitmap(2, 2, 1, 8, false));
    add("grey 8", std::move(r), 0, "GetOpenGLTexture: Can't handle bits per pixel of 8.\n", true,
        0);
    r.clear();
    // With alpha, three quarters of the bits per pixel are taken as colour. RGBA with 32 gives 24,
    // which is accepted; here 16 gives the 12 in the message.
    r.push_back(bitmap(2, 2, 2, 8, true));
    add("grey alpha 8", std::move(r), 0, "GetOpenGLTexture: Can't handle bits per pixel of 12.\n",
        true, 0);
    r.clear();
    // Both bitmaps are usable and differ in width, so the width of 8 tells which one was taken.
    r.push_back(bitmap(2, 2, 3, 8, false));
    r.push_back(bitmap(8, 8, 3, 8, false));
    add("the last bitmap is used", std::move(r), GL_RGB, "", true, 8);
    r.clear();
    // The usable bitmap after the planar one does not rescue the image.
    r.push_back(bitmap(2, 2, 3, 8, false, true));
    r.push_back(bitmap(8, 8, 3, 8, false));
    add("a planar one fails at once", std::move(r), 0,
        "GetOpenGLTexture: Can't handle planar images.\n", false, 0);

    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        // A representation that is not a bitmap comes first in every image and must be passed over
        // without a message.
        struct Other : ImageRep {};
        image.addRepresentation(std::make_unique<Other>());
        for (auto& rep : c.reps)
            image.addRepresentation(std::move(rep));
        glBindTexture(GL_TEXTURE_2D, 0);
        testing::internal::CaptureStderr();
        GLuint name = GetOpenGLTexture(image);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // A planar image is refused before any texture is bound. An unsupported size is noticed
        // later, when one is already bound, though the result is still kNoTexture.
        EXPECT_EQ(boundTexture() != 0, c.nameMade);
        if (!c.format) {
            EXPECT_EQ(name, kNoTexture);
            continue;
        }
        EXPECT_EQ(boundTexture(), GLint(name));
        EXPECT_EQ(level0(GL_TEXTURE_INTERNAL_FORMAT), GLint(c.format));
        EXPECT_EQ(level0(GL_TEXTURE_WIDTH), c.width);
    }

    // With no representation at all there must be some message, whatever its words.
    Image empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetOpenGLTexture(empty), kNoTexture);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

} // namespace

namespace {

TEST(TextureWithoutContext, FailsCleanly) {
    TempDir dir;
    std::string p = dir.path("t.png");
    // The image is a valid grey one, so the missing context is the one reason for failure.
    writePng(p, 2, 2, PNG_COLOR_TYPE_GRAY, 8, std::vector<uint32_t>(4, 9));
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetOpenGLTextureFromPath(p), kNoTexture);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "GetOpenGLTexture: no current OpenGL context.\n");
}

} // namespace
