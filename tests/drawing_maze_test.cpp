/*
 * Draws a maze and a ball from model files into quarters of one 640x480 window and reads the
 * pixels back. One test draws the same lit scene without and with shadows and compares the two
 * quarters pixel by pixel; the other fills all four and saves them as a PNG. Each test clears the
 * window once, then camera picks a quarter before each scene, and panelOf cuts the same rectangle
 * out of the pixels.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <GL/glu.h>
#include <QImage>
#include <gtest/gtest.h>

#include "model/OBJModel.h"
#include "platform/Bundle.h"
#include "support/GLTestContext.h"

namespace fs = std::filesystem;

namespace {

// The game's own maze and sphere, drawn the ways a model can draw itself.
class Maze : public ::testing::Test {
  protected:
    GLTestContext gl{640, 480};
    fs::path resources = fs::path(std::getenv("TILTWELL_SOURCE_DIR")) / "resources";
    std::unique_ptr<OBJModel> maze = std::make_unique<OBJModel>();
    std::unique_ptr<OBJModel> ball = std::make_unique<OBJModel>();
    const float ballAt[3] = {-4, 4, 0.4f};
    const float radius = 0.4f;

    void SetUp() override {
        ASSERT_TRUE(gl.valid());
        Bundle::main().setResourcePath(resources.string());
        shaderTexture = 0;
        maze->initWithFile((resources / "puzzle2.obj").string());
        ball->initWithFile((resources / "sphere.obj").string());
        ASSERT_GT(maze->faceCount, 0);
        ASSERT_GT(ball->faceCount, 0);
    }

    // Panels 0 and 1 form the top row, 2 and 3 the bottom one; GL counts y from the bottom, so
    // panel 1 starts at (320, 240) and panel 2 at (0, 0). The view transform goes into the
    // projection matrix, which leaves the modelview matrix as model-to-world alone.
    void camera(int panel) {
        glViewport(320 * (panel % 2), 240 * (1 - panel / 2), 320, 240);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(60, 320.0 / 240.0, 1.0, 30.0);
        gluLookAt(2, -10, 10, 0, 0, 0, 0, 0, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    void placeBall() {
        glLoadIdentity();
        glTranslatef(ballAt[0], ballAt[1], ballAt[2]);
        glScalef(radius, radius, radius);
    }

    // The main view's way: lit and textured, then optionally the shadow bracket.
    void drawLit(int panel, bool shadows) {
        static const GLfloat lightPosition[4] = {-0.5f, 1.0f, 2.0f, 0.0f};
        camera(panel);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // GL transforms a light position by the current modelview matrix, so this must follow
        // camera, which leaves identity there; w = 0 makes it a direction.
        glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        maze->render();
        placeBall();
        ball->render();
        glDisable(GL_TEXTURE_2D);
        if (shadows) {
            // placeBall left the ball's transform behind; without this reset the maze would cast
            // its shadow shrunken and shifted.
            glLoadIdentity();
            OBJModel::startShadows();
            maze->castShadow();
            placeBall();
            ball->castShadow();
            OBJModel::finishShadows();
        }
        glDisable(GL_LIGHTING);
    }
};

// Copies 240 rows of 320 RGBA pixels, bottom row first. For panel 1 the first row starts at byte
// (240 * 640 + 320) * 4 = 615680.
std::vector<unsigned char> panelOf(const std::vector<unsigned char>& pixels, int panel) {
    std::vector<unsigned char> out;
    const int x0 = 320 * (panel % 2), y0 = 240 * (1 - panel / 2);
    for (int y = y0; y < y0 + 240; y++)
        out.insert(out.end(), pixels.begin() + (size_t(y) * 640 + x0) * 4,
                   pixels.begin() + (size_t(y) * 640 + x0 + 320) * 4);
    return out;
}

TEST_F(Maze, ShadowsDarkenPartOfTheBoardTo70PercentAndNothingElse) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawLit(0, false);
    drawLit(1, true);
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<unsigned char> pixels = gl.readPixels();
    const auto plain = panelOf(pixels, 0), shaded = panelOf(pixels, 1);

    // With 30000 lit pixels, darkened must lie between 600 and 15000. With none lit the lower
    // bound fails too, since 0 is not above 0, so an empty picture cannot pass.
    int darkened = 0, lit = 0;
    for (size_t p = 0; p < plain.size(); p += 4) {
        const int brightest = std::max({plain[p], plain[p + 1], plain[p + 2]});
        if (brightest < 40)
            continue; // too dark to tell 70 % apart
        lit++;
        bool same = true, seventy = true;
        // All three channels must agree on one answer. A channel of 40 darkens to 28, far beyond
        // the tolerance of 2, so no pixel can count as both.
        for (int c = 0; c < 3; c++) {
            // The two panels may differ in the last bit.
            same = same && std::abs(shaded[p + c] - plain[p + c]) <= 2;
            seventy = seventy && std::abs(shaded[p + c] - plain[p + c] * 7 / 10) <= 2;
        }
        ASSERT_TRUE(same || seventy)
            << "pixel " << p / 4 % 320 << "," << p / 4 / 320 << ": " << int(plain[p]) << ","
            << int(plain[p + 1]) << "," << int(plain[p + 2]) << " became " << int(shaded[p]) << ","
            << int(shaded[p + 1]) << "," << int(shaded[p + 2]);
        darkened += !same;
    }
    RecordProperty("darkened", darkened);
    RecordProperty("lit", lit);
    // The walls and the ball throw shadows over a fair part of the board, not all of it.
    EXPECT_GT(darkened, lit / 50);
    EXPECT_LT(darkened, lit / 2);
}

TEST_F(Maze, DrawnEachWaySavedForALook) {
    glClearColor(0.85f, 0.9f, 1.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    drawLit(0, false);
    drawLit(1, true);
    for (int panel : {2, 3}) {
        camera(panel);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        void (OBJModel::*draw)() = panel == 2 ? &OBJModel::renderCel : &OBJModel::renderCombo;
        (maze.get()->*draw)();
        placeBall();
        (ball.get()->*draw)();
    }
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<unsigned char> pixels = gl.readPixels();
    const char* dir = std::getenv("TILTWELL_SCREENSHOT_DIR");
    const fs::path picture = fs::path(dir ? dir : ".") / "drawing_maze.png";
    // QImage wraps the buffer without copying it, so pixels has to outlive this statement. The
    // flip is needed because GL's first row is the bottom one and an image's is the top one.
    EXPECT_TRUE(QImage(pixels.data(), 640, 480, QImage::Format_RGBA8888)
                    .mirrored()
                    .save(QString::fromStdString(picture.string())));
}

} // namespace
