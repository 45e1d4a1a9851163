/*
 * Draws the ball alone and then the whole main pass in a small OpenGL test context, and judges the
 * result by pixels read back and by the eye point left in the global camera. The fixture makes the
 * context and one controller for a suite and stands plain check boxes in for the controls. The
 * derived fixture adds tiny model files on disk, which have to be in place before the first
 * render. The globals ball, camera and gravity and the check boxes outlive a test, so each test
 * depends on what was set or put back before it.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include <GL/glu.h>
#include <gtest/gtest.h>

#include "app/Camera.h"
#include "app/Controller.h"
#include "model/OBJModel.h"
#include "platform/Bundle.h"
#include "platform/Controls.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/PlainControls.h"

namespace {

// The ball's display list lives in the context that first draws it, so the whole suite
// shares one context.
class FrameGL : public testing::Test {
  protected:
    static constexpr int kSize = 64;
    // Static, because googletest runs SetUpTestSuite before a fixture object exists.
    static inline GLTestContext* gl = nullptr;
    static inline Controller* controller = nullptr;
    // The controller holds pointers to these, so they have to outlive it.
    static inline PlainCheckBox reflect, shadow, ams;

    static void SetUpTestSuite() {
        gl = new GLTestContext(kSize, kSize);
        controller = new Controller;
        controller->reflectCheck = &reflect;
        controller->shadowCheck = &shadow;
        controller->amsCheck = &ams;
        controller->primaryContextSize = Size{kSize, kSize};
        controller->surfaceTextureTarget = GL_TEXTURE_2D;
        glGenTextures(1, &controller->surfaceTexture);
    }

    static void TearDownTestSuite() {
        // The controller goes first, while the context is still there.
        delete controller;
        controller = nullptr;
        delete gl;
        gl = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(gl->valid()); }

    // A reflection image: one colour in its middle eighth, another around it.
    static void fillSurfaceTexture(const unsigned char centre[3], const unsigned char rest[3]) {
        constexpr int n = 32;
        unsigned char image[n][n][4];
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Texels 14 to 17 of 32, so the middle colour covers texture coordinates 0.4375 to
                // 0.5625.
                const bool middle = x >= 14 && x < 18 && y >= 14 && y < 18;
                for (int c = 0; c < 3; ++c)
                    image[y][x][c] = middle ? centre[c] : rest[c];
                image[y][x][3] = 255;
            }
        glBindTexture(GL_TEXTURE_2D, controller->surfaceTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
        // The default minifying filter wants mipmaps; with only level 0 loaded the texture would
        // be incomplete and would not be applied.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
};

bool near(GLTestContext::RGBA p, const unsigned char c[3]) {
    return std::abs(p.r - c[0]) < 8 && std::abs(p.g - c[1]) < 8 && std::abs(p.b - c[2]) < 8;
}

std::string describe(GLTestContext::RGBA p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) +
           ")";
}

TEST_F(FrameGL, BallWearsTheReflectionCentreAtItsMiddle) {
    const unsigned char red[3] = {255, 0, 0}, green[3] = {0, 255, 0}, blue[3] = {0, 0, 255};
    ball[0] = ball[1] = ball[2] = 0;
    camera[0] = 0, camera[1] = -10, camera[2] = 0;

    // Drawn twice: the first call builds the list, the second replays it with a new image.
    for (const unsigned char* centre : {red, blue}) {
        fillSurfaceTexture(centre, green);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-0.5, 0.5, -0.5, 0.5, 1, 20); // the ball's radius is 25.6 pixels
        gluLookAt(camera[0], camera[1], camera[2], 0, 0, 0, 0, 0, 1);
        glEnable(GL_DEPTH_TEST);
        // Lighting is switched on beforehand, yet the colours checked below must be those of the
        // image, unshaded.
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnable(GL_CULL_FACE);
        controller->renderBall();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        const int c = kSize / 2;
        // At offset 8 the sine is 8 / 25.6 = 0.3125, the tangent 0.329 and the texture shift 0.329
        // * 0.0882 = 0.029, inside the middle's 0.0625. At offset 23 the same sum gives about
        // 0.18, well into the surrounding colour.
        for (auto [dx, dy] : {std::pair{0, 0}, {8, 0}, {0, -8}})
            EXPECT_TRUE(near(gl->pixel(c + dx, c + dy), centre))
                << "at offset " << dx << ", " << dy << ": " << describe(gl->pixel(c + dx, c + dy));
        for (auto [dx, dy] : {std::pair{23, 0}, {-23, 0}, {0, 23}, {0, -23}})
            EXPECT_TRUE(near(gl->pixel(c + dx, c + dy), green))
                << "at offset " << dx << ", " << dy << ": " << describe(gl->pixel(c + dx, c + dy));
        const unsigned char black[3] = {0, 0, 0};
        EXPECT_TRUE(near(gl->pixel(c + 30, c), black)) << "outside the ball";
        // Texturing left on would affect whatever is drawn next.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    }
}

// A small scene for the main pass: a grey floor and an octahedron for the ball's shadow.
class MainPass : public FrameGL {
  protected:
    static inline std::filesystem::path folder;

    static void SetUpTestSuite() {
        FrameGL::SetUpTestSuite();
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("frame_gl_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before a render looks for them.
        std::ofstream(folder / "floor.mtl") << "newmtl floor\r\nKa 0.2 0.2 0.2\r\n"
                                               "Kd 0.8 0.8 0.8\r\nKs 0 0 0\r\n";
        std::ofstream(folder / "puzzle2.obj")
            << "mtllib floor.mtl\r\nv -5 -5 0\r\nv 5 -5 0\r\nv 5 5 0\r\nv -5 5 0\r\n"
               "vt 0 0\r\nvn 0 0 1\r\nusemtl floor\r\n"
               "f 1/1/1 2/1/1 3/1/1\r\nf 1/1/1 3/1/1 4/1/1\r\n";
        std::ofstream(folder / "sphere.obj")
            << "v 1 0 0\r\nv -1 0 0\r\nv 0 1 0\r\nv 0 -1 0\r\nv 0 0 1\r\nv 0 0 -1\r\n"
               "vn 0 0 1\r\nvt 0 0\r\n"
               "f 1/1/1 3/1/1 5/1/1\r\nf 3/1/1 2/1/1 5/1/1\r\nf 2/1/1 4/1/1 5/1/1\r\n"
               "f 4/1/1 1/1/1 5/1/1\r\nf 3/1/1 1/1/1 6/1/1\r\nf 2/1/1 3/1/1 6/1/1\r\n"
               "f 4/1/1 2/1/1 6/1/1\r\nf 1/1/1 4/1/1 6/1/1\r\n";
        Bundle::main().setResourcePath(folder.string());
    }

    static void TearDownTestSuite() {
        std::filesystem::remove_all(folder);
        FrameGL::TearDownTestSuite();
    }

    void SetUp() override {
        FrameGL::SetUp();
        const unsigned char grey[3] = {128, 128, 128};
        fillSurfaceTexture(grey, grey);
        // At z = 0.4 a ball of radius 0.4 just touches the floor at 0.
        ball[0] = -4, ball[1] = 4, ball[2] = 0.4f;
    }
};

TEST_F(MainPass, SensorModeReadsTheFixedEyeBack) {
    ams.on = 1;
    controller->render();
    EXPECT_NEAR(camera[0], 0.5f, 1e-4f);
    EXPECT_NEAR(camera[1], -10, 1e-4f);
    EXPECT_NEAR(camera[2], 10, 1e-4f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // Put back by hand, as the check box is static and the next test would otherwise start in
    // sensor mode.
    ams.on = 0;
}

TEST_F(MainPass, MouseModeCameraFollowsGravity) {
    struct {
        // The last two are (3, 0, -19.6) and (0, 3, -19.6) rescaled to length 19.6; the first has
        // no direction and must give the resting eye.
        float gravity[3];
    } cases[] = {{{0, 0, 0}}, {{2.9655f, 0, -19.3744f}}, {{0, 2.9655f, -19.3744f}}};
    for (const auto& c : cases) {
        for (int i = 0; i < 3; ++i)
            gravity[i] = c.gravity[i];
        controller->render();
        const CameraPose pose = mouseCamera(gravity);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(camera[i], pose.eye[i], 1e-4f) << "component " << i;
        EXPECT_NEAR(
            std::sqrt(camera[0] * camera[0] + camera[1] * camera[1] + camera[2] * camera[2]),
            14.151f, 1e-3f);
        // The floor fills the middle of the view.
        const GLTestContext::RGBA middle = gl->pixel(kSize / 2, kSize / 2);
        EXPECT_GT(middle.r, 40) << describe(middle);
    }
    gravity[0] = gravity[1] = gravity[2] = 0;
}

TEST_F(MainPass, ShadowsDarkenPartOfTheFloor) {
    ams.on = 1;
    ball[0] = 0, ball[1] = 0, ball[2] = 2;
    controller->render();
    // Copied out now, because the second render draws over the same pixels.
    const std::vector<unsigned char> lit = gl->readPixels();
    shadow.on = 1;
    controller->render();
    const std::vector<unsigned char> shadowed = gl->readPixels();
    shadow.on = 0;
    ams.on = 0;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    int darker = 0, lighter = 0;
    for (size_t i = 0; i < lit.size(); i += 4) {
        // Only red is compared, one byte in four, and 10 levels of slack keep small differences
        // out of the counts. Shadows may take light away but not add it, so lighter has to stay 0.
        darker += shadowed[i] + 10 < lit[i];
        lighter += shadowed[i] > lit[i] + 10;
    }
    EXPECT_GT(darker, 0);
    EXPECT_EQ(lighter, 0);
}

} // namespace
