/*
 * Checks vector arithmetic, OpenGL error and pixel format reports, and the conversion of screen
 * coordinates from a top-left to a bottom-left origin. The arithmetic and coordinate tests compare
 * results with worked values and need no OpenGL. The tests on the GLDiagnostics fixture each get a
 * context of their own with its error flags emptied, provoke errors or query formats, and compare
 * what is written to stderr or granted by the driver.
 */
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <string>

#include "app/Controller.h"
#include "platform/OpenGLPixelFormat.h"
#include "platform/ScreenCoordinates.h"
#include "tests/support/GLTestContext.h"

namespace {

struct Triple {
    float x, y, z;
};

// The comparison allows a few units in the last place, since values such as 0.6 have no exact
// float.
void expectTriple(const float* v, Triple t) {
    EXPECT_FLOAT_EQ(v[0], t.x);
    EXPECT_FLOAT_EQ(v[1], t.y);
    EXPECT_FLOAT_EQ(v[2], t.z);
}

TEST(VectorHelpers, CrossFollowsTheRightHandRule) {
    struct Case {
        Triple a, b, out;
    };
    // Swapping the operands flips the sign, as the first two cases show. The third works out as
    // 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    for (const Case& c :
         {Case{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, Case{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
          Case{{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}}}) {
        float a[3] = {c.a.x, c.a.y, c.a.z}, b[3] = {c.b.x, c.b.y, c.b.z}, out[3];
        cross(a, b, out);
        expectTriple(out, c.out);
    }
}

TEST(VectorHelpers, UnitDividesByTheLength) {
    struct Case {
        Triple in, out;
    };
    // The first vector has length 5, giving 3/5 and 4/5. The second shows that the sign survives,
    // since the length is positive.
    for (const Case& c : {Case{{3, 4, 0}, {0.6f, 0.8f, 0}}, Case{{0, 0, -19.6f}, {0, 0, -1}}}) {
        float v[3] = {c.in.x, c.in.y, c.in.z};
        unit(v);
        expectTriple(v, c.out);
    }
}

// A zero vector becomes NaN in all three components, as 0 / 0 does; it does not stay zero. Code
// that may pass a zero vector has to allow for that.
TEST(VectorHelpers, UnitOfZeroHasNoDirection) {
    float v[3] = {0, 0, 0};
    unit(v);
    EXPECT_TRUE(std::isnan(v[0]) && std::isnan(v[1]) && std::isnan(v[2]));
}

TEST(VectorHelpers, ScaleMultipliesEachComponent) {
    float v[3] = {1, 2, 3};
    scale(v, -10);
    expectTriple(v, {-10, -20, -30});
}

class GLDiagnostics : public testing::Test {
  protected:
    GLTestContext gl;
    // Errors left over from creating the context are read away, so that the first one a test sees
    // is its own. The context is asserted first because glGetError means nothing without one.
    void SetUp() override {
        ASSERT_TRUE(gl.valid());
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // Returns what a single GLCheckError call writes to stderr, or an empty string when it is
    // silent.
    static std::string checked() {
        testing::internal::CaptureStderr();
        GLCheckError();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(GLDiagnostics, NoErrorPrintsNothing) {
    EXPECT_EQ(checked(), "");
}

TEST_F(GLDiagnostics, ReportsOneErrorWithItsCodeAndText) {
    glEnable(0xFFFF); // not a capability
    const std::string text = reinterpret_cast<const char*>(gluErrorString(GL_INVALID_ENUM));
    EXPECT_EQ(checked(), "OpenGL Error: 0x0500 -- " + text + "\n");
    EXPECT_EQ(checked(), "") << "the error was read once";
}

// Searching backwards from position 0 can only match at the start, so each check is a prefix test
// and leaves the driver's wording open.
TEST_F(GLDiagnostics, ReadsOneErrorACall) {
    glLineWidth(-1); // invalid value
    EXPECT_EQ(checked().rfind("OpenGL Error: 0x0501 -- ", 0), 0u);
    glEnable(0xFFFF);
    EXPECT_EQ(checked().rfind("OpenGL Error: 0x0500 -- ", 0), 0u);
}

TEST_F(GLDiagnostics, PixelFormatPrintsFiveAlignedLines) {
    OpenGLPixelFormat format(primaryPixelAttributes);
    testing::internal::CaptureStderr();
    _LogPixelFormat(format);
    const std::string text = testing::internal::GetCapturedStderr();
    // The five values the format grants, each right of its aligned label.
    const struct {
        const char* label;
        OpenGLPixelFormatAttribute attribute;
    } lines[] = {{"    Color bits: ", OpenGLPFAColorSize},
                 {"    Alpha bits: ", OpenGLPFAAlphaSize},
                 {"    Depth bits: ", OpenGLPFADepthSize},
                 {"  Stencil bits: ", OpenGLPFAStencilSize},
                 {"   Accelerated: ", OpenGLPFAAccelerated}};
    std::string expected = "Pixel format:\n";
    for (const auto& line : lines) {
        // Expected values are asked of the format itself, since the driver may grant more than was
        // requested.
        int32_t value = -1;
        format.getValues(&value, line.attribute, 0);
        expected += line.label + std::to_string(value) + "\n";
    }
    EXPECT_EQ(text, expected);
}

TEST_F(GLDiagnostics, FormatsGrantAtLeastWhatTheyAsk) {
    struct Case {
        const uint32_t* attributes;
        int32_t doubleBuffer, minDepth, minStencil;
    };
    for (const Case& c :
         {Case{primaryPixelAttributes, 1, 16, 1}, Case{surfacePixelAttributes, 0, 24, 0}}) {
        OpenGLPixelFormat format(c.attributes);
        // The last two start at -1, which is neither of the valid answers 0 and 1, so a value that
        // getValues left unwritten fails the test.
        int32_t color = 0, depth = 0, stencil = 0, doubleBuffer = -1, accelerated = -1;
        format.getValues(&color, OpenGLPFAColorSize, 0);
        format.getValues(&depth, OpenGLPFADepthSize, 0);
        format.getValues(&stencil, OpenGLPFAStencilSize, 0);
        format.getValues(&doubleBuffer, OpenGLPFADoubleBuffer, 0);
        format.getValues(&accelerated, OpenGLPFAAccelerated, 0);
        EXPECT_GE(color, 24);
        EXPECT_GE(depth, c.minDepth);
        EXPECT_GE(stencil, c.minStencil);
        EXPECT_EQ(doubleBuffer, c.doubleBuffer);
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        EXPECT_EQ(accelerated, isSoftwareRenderer(renderer) ? 0 : 1) << renderer;
    }
    // glGetString gives null without a current context, so this shows that making, querying and
    // destroying the formats did not take the fixture's context away.
    EXPECT_NE(glGetString(GL_RENDERER), nullptr) << "the caller's context stays current";
}

TEST(PixelFormat, SoftwareRenderersAreNotAccelerated) {
    EXPECT_TRUE(isSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(isSoftwareRenderer("softpipe"));
    EXPECT_TRUE(isSoftwareRenderer("Mesa X11 Software Rasterizer"));
    // Hardware drivers name LLVM and Mesa too, so neither word alone may mark a renderer as
    // software.
    EXPECT_FALSE(isSoftwareRenderer("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"));
    EXPECT_FALSE(isSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
}

TEST(ScreenCoordinates, OriginMovesToTheBottomLeft) {
    const Point top = pointFromTopLeft(10, 0, 1024);
    EXPECT_EQ(top.x, 10);
    EXPECT_EQ(top.y, 1024);
    EXPECT_EQ(pointFromTopLeft(0, 1024, 1024).y, 0);
    // A panel 24 points high along the top leaves the rest visible from the bottom up.
    const Rect visible = rectFromTopLeft(0, 24, 1280, 1000, 1024);
    EXPECT_EQ(visible.origin.x, 0);
    EXPECT_EQ(visible.origin.y, 0);
    EXPECT_EQ(visible.size.width, 1280);
    EXPECT_EQ(visible.size.height, 1000);
    // The origin is the rectangle's lower edge: 1024 - (0 + 1000) = 24. For the panel case above
    // it is 1024 - (24 + 1000) = 0.
    EXPECT_EQ(rectFromTopLeft(0, 0, 1280, 1000, 1024).origin.y, 24);
}

} // namespace
