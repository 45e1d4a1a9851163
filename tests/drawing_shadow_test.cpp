#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drawing_gl.h"
#include "drawing_mesh.h"

namespace {

class Shadows : public ::testing::Test {
  protected:
    GLTestContext gl;

    void SetUp() override {
        ASSERT_TRUE(gl.valid());
        lookDownOnto(gl);
        glClearColor(0, 0, 0, 1);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
};

// A caster: an upward square, its two faces joined along the diagonal.
MeshBuilder caster(float x0, float y0, float x1, float y1, float z, Material* material) {
    MeshBuilder mesh;
    mesh.square(x0, y0, x1, y1, z, material);
    mesh.linkNeighbours();
    return mesh;
}

std::string shadowLogOf(OBJModel& model) {
    testing::internal::CaptureStderr();
    model.castShadow();
    return testing::internal::GetCapturedStderr();
}

TEST_F(Shadows, LogsTheStripAndFaceCountsOnceWhenBuilt) {
    MeshBuilder lone;
    lone.corner(Vector(0, 0, 0));
    lone.corner(Vector(1, 0, 0));
    lone.corner(Vector(0, 1, 0));
    lone.face(0, 1, 2);
    MeshBuilder unlit = caster(0, 0, 1, 1, 0, nullptr);
    for (int i = 0; i < unlit.model->faceCount; i++)
        unlit.model->faces[i].normal = Vector(0, 0, -1);
    MeshBuilder empty;

    struct Case {
        OBJModel& model;
        const char* line;
    } cases[] = {
        {*lone.model, "shadow map has 3/1 faces"},
        {*unlit.model, "shadow map has 0/2 faces"},
        {*empty.model, "shadow map has 0/0 faces"},
    };
    OBJModel::startShadows();
    for (const Case& c : cases) {
        EXPECT_NE(shadowLogOf(c.model).find(c.line), std::string::npos) << c.line;
        EXPECT_NE(c.model.shadowList, 0u);
    }

    // Later calls replay the volume, under whatever placement, without rebuilding it.
    const GLuint list = lone.model->shadowList;
    glRotatef(90, 1, 0, 0);
    EXPECT_EQ(shadowLogOf(*lone.model), "");
    EXPECT_EQ(lone.model->shadowList, list);
    EXPECT_EQ(lone.model->faces[0].visible, 1);
    OBJModel::finishShadows();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Shadows, WithoutADisplayListNameTheModelStaysUnbuiltAndTriesAgain) {
    MeshBuilder mesh = caster(0, 0, 1, 1, 0, nullptr);
    // No list name can be had between glBegin and glEnd.
    glBegin(GL_TRIANGLES);
    mesh.model->castShadow();
    glEnd();
    glGetError();
    EXPECT_EQ(mesh.model->shadowList, 0u);

    EXPECT_NE(shadowLogOf(*mesh.model).find("shadow map has 4/2 faces"), std::string::npos);
    EXPECT_NE(mesh.model->shadowList, 0u);
}

TEST_F(Shadows, BracketRestoresSavedStateAndLeavesIdentityAndShadowColour) {
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.5f, 0, 0);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CW);
    glStencilFunc(GL_EQUAL, 7, 0x0f);
    glColor4f(1, 1, 1, 1);

    OBJModel::startShadows();
    // Only the stencil is written, and sides lying exactly on a surface still count.
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(glInt(GL_DEPTH_WRITEMASK), GL_FALSE);
    GLboolean writes[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, writes);
    EXPECT_FALSE(writes[0] || writes[1] || writes[2] || writes[3]);
    EXPECT_EQ(glInt(GL_STENCIL_FUNC), GL_ALWAYS);
    MeshBuilder mesh = caster(0, 0, 1, 1, 0, nullptr);
    mesh.model->castShadow();
    // As its second, decrementing replay of the culled sides leaves them.
    EXPECT_EQ(glInt(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(glInt(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
    EXPECT_EQ(glInt(GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_DECR);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    OBJModel::finishShadows();

    for (GLenum which : {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX}) {
        GLfloat m[16];
        glGetFloatv(which, m);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "matrix " << which << " element " << i;
    }
    EXPECT_EQ(glInt(GL_MATRIX_MODE), GL_MODELVIEW);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    EXPECT_FLOAT_EQ(colour[3], 0.3f);

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glInt(GL_BLEND_SRC), GL_ONE);
    EXPECT_EQ(glInt(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(glInt(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(glInt(GL_FRONT_FACE), GL_CW);
    EXPECT_EQ(glInt(GL_STENCIL_FUNC), GL_EQUAL);
    EXPECT_EQ(glInt(GL_STENCIL_REF), 7);
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The light travels along (0.75, -1, -1): a point at height z under a caster at height h
// is in its shadow when it lies in the caster's square moved by (0.75, -1) * (h - z).
struct Square {
    float x0, y0, x1, y1, z;
    bool covers(float x, float y) const { return x > x0 && x < x1 && y > y0 && y < y1; }
    bool shadows(float x, float y, float zp) const {
        const float drop = z - zp;
        return drop > 0 && covers(x - 0.75f * drop, y + drop);
    }
};

struct Expected {
    int colour[3];
    int count;
};

TEST_F(Shadows, DarkensExactlyTheShadowedPixelsOnceTo70Percent) {
    Material floorGrey, red, blue;
    floorGrey.diffuseColor = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f};
    red.diffuseColor = {1, 0, 0};
    blue.diffuseColor = {0, 0, 1};
    for (Material* m : {&floorGrey, &red, &blue})
        m->textureMap = kNoTexture;

    MeshBuilder floor = caster(-4, -4, 4, 4, 0, &floorGrey);
    // The low caster is a unit square placed by a translation and a scale, as the ball is.
    MeshBuilder low = caster(0, 0, 1, 1, 0, &red);
    const Square lowSquare{-2, 0, 0, 2, 1};
    auto placeLow = [] {
        glLoadIdentity();
        glTranslatef(-2, 0, 1);
        glScalef(2, 2, 2);
    };
    // The high one is placed by a quarter turn about z, (x, y) to (-y, x): its first
    // castShadow has to carry the light into the square's own turned coordinates.
    MeshBuilder high = caster(1, -0.5f, 3, 1.5f, 1.5f, &blue);
    const Square highSquare{-1.5f, 1, 0.5f, 3, 1.5f};
    auto placeHigh = [] {
        glLoadIdentity();
        glRotatef(90, 0, 0, 1);
    };

    floor.model->render();
    placeLow();
    low.model->render();
    placeHigh();
    high.model->render();

    OBJModel::startShadows();
    placeLow();
    low.model->castShadow();
    placeHigh();
    high.model->castShadow();
    OBJModel::finishShadows();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // What one world point should show: its top surface, darkened when any volume holds it.
    auto expect = [&](float x, float y) {
        const int* base;
        float z = 0;
        static const int grey[3] = {200, 200, 200}, r[3] = {255, 0, 0}, b[3] = {0, 0, 255};
        if (highSquare.covers(x, y))
            base = b, z = highSquare.z;
        else if (lowSquare.covers(x, y))
            base = r, z = lowSquare.z;
        else
            base = grey;
        const int count = int(lowSquare.shadows(x, y, z)) + int(highSquare.shadows(x, y, z));
        Expected e{{base[0], base[1], base[2]}, count};
        if (count > 0)
            for (int& c : e.colour)
                c = c * 7 / 10;
        return e;
    };

    const std::vector<unsigned char> pixels = gl.readPixels();
    std::vector<unsigned char> stencil(size_t(gl.width()) * gl.height());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, gl.width(), gl.height(), GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    const float pixelSize = 8.0f / gl.width();
    int checked[3] = {0, 0, 0};
    for (int py = 0; py < gl.height(); py++)
        for (int px = 0; px < gl.width(); px++) {
            const float x = -4 + (px + 0.5f) * pixelSize, y = -4 + (py + 0.5f) * pixelSize;
            const Expected e = expect(x, y);
            // Pixels on a boundary may go either way.
            bool clear = true;
            for (float dx : {-0.5f, 0.5f})
                for (float dy : {-0.5f, 0.5f}) {
                    const Expected n = expect(x + dx * pixelSize, y + dy * pixelSize);
                    clear = clear && n.count == e.count && n.colour[2] == e.colour[2] &&
                            n.colour[0] == e.colour[0];
                }
            if (!clear)
                continue;
            const unsigned char* p = &pixels[(size_t(py) * gl.width() + px) * 4];
            for (int c = 0; c < 3; c++)
                ASSERT_NEAR(p[c], e.colour[c], 2) << "pixel " << px << "," << py;
            ASSERT_EQ(stencil[size_t(py) * gl.width() + px], e.count)
                << "pixel " << px << "," << py;
            checked[e.count]++;
        }
    // The scene holds plenty of unshadowed, once- and twice-covered pixels.
    EXPECT_GT(checked[0], 1000);
    EXPECT_GT(checked[1], 100);
    EXPECT_GT(checked[2], 20);
}

} // namespace

namespace {

// A ray that enters a volume through one side and leaves it through another above the
// floor ends at 0, whichever of the two sides the caster's faces list first; and so does
// one that enters where the volume is open and leaves through a side.
TEST_F(Shadows, ARayThatLeavesTheVolumeAboveTheFloorIsNotDarkened) {
    Material floorGrey;
    floorGrey.diffuseColor = {200 / 255.0f, 200 / 255.0f, 200 / 255.0f};
    floorGrey.textureMap = kNoTexture;
    MeshBuilder floor = caster(-4, -4, 4, 4, 0, &floorGrey);

    // The square x -1.5..0.5, y 1..3 at height 1.5, its faces in either order. The light
    // sweeps it along (0.75, -1) as it drops: the sides of the edges x = 0.5 and y = 1 lead,
    // those of x = -1.5 and y = 3 trail.
    for (bool trailingFirst : {false, true}) {
        MeshBuilder high;
        const int a = high.corner(Vector(-1.5f, 1, 1.5f)), b = high.corner(Vector(0.5f, 1, 1.5f));
        const int c = high.corner(Vector(0.5f, 3, 1.5f)), d = high.corner(Vector(-1.5f, 3, 1.5f));
        if (trailingFirst) {
            high.face(a, c, d);
            high.face(a, b, c);
        } else {
            high.face(a, b, c);
            high.face(a, c, d);
        }
        high.linkNeighbours();
        lookDownOnto(gl); // the bracket leaves both matrices at identity
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        floor.model->render();
        OBJModel::startShadows();
        high.model->castShadow();
        OBJModel::finishShadows();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        struct Probe {
            float x, y;
            int count;
        } probes[] = {
            {0.8f, 2.0f, 0}, // enters at height 1.1 through x = 0.5, leaves at 0.5 through y = 3
            {0.5f, 0.5f, 1}, // on the floor in the shadow
            // The caster itself is not drawn: this ray slips in through its open top and
            // leaves at height 1.37 through x = -1.5, a side facing away.
            {-1.4f, 1.2f, 0},
        };
        for (const Probe& p : probes) {
            const int px = int((p.x + 4) / 8 * gl.width()), py = int((p.y + 4) / 8 * gl.height());
            unsigned char stencil = 255;
            glReadPixels(px, py, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
            EXPECT_EQ(stencil, p.count)
                << "at " << p.x << ", " << p.y << ", trailing first " << trailingFirst;
            const int grey = p.count ? 200 * 7 / 10 : 200;
            EXPECT_TRUE(sameColor(pixelAt(gl, p.x, p.y), grey, grey, grey))
                << "at " << p.x << ", " << p.y << ", trailing first " << trailingFirst;
        }
    }
}

} // namespace

namespace {

std::vector<unsigned char> stencilOf(const GLTestContext& gl) {
    std::vector<unsigned char> stencil(size_t(gl.width()) * gl.height());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, gl.width(), gl.height(), GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
    return stencil;
}

// Promised that nothing below the floor receives a shadow, the casts count only where the
// volumes' parts above it fall: every count stays as it was, and so does the scissor.
TEST_F(Shadows, APromisedReceiverFloorKeepsEveryCountAndTheScissorBox) {
    Material grey;
    grey.diffuseColor = {0.8f, 0.8f, 0.8f};
    grey.textureMap = kNoTexture;
    MeshBuilder floor = caster(-4, -4, 4, 4, 0, &grey);
    // Casters of many strips, so that each is counted in several pieces.
    auto tiles = [&](float x0, float y0, float span, float z) {
        MeshBuilder mesh;
        const float step = span / 5;
        for (int i = 0; i < 5; i++)
            for (int j = 0; j < 5; j++)
                mesh.square(x0 + i * step, y0 + j * step, x0 + (i + 0.75f) * step,
                            y0 + (j + 0.75f) * step, z, &grey);
        mesh.linkNeighbours();
        return mesh;
    };
    MeshBuilder low = tiles(0, 0, 1, 0);
    MeshBuilder high = tiles(-1.5f, 1, 2, 1.5f);
    auto placeLow = [] {
        glLoadIdentity();
        glTranslatef(-2, 0, 1);
        glScalef(2, 2, 2);
    };
    auto count = [&](float receiverFloor) {
        lookDownOnto(gl);
        glClear(GL_STENCIL_BUFFER_BIT);
        OBJModel::startShadows();
        OBJModel::setShadowReceiverFloor(receiverFloor);
        placeLow();
        low.model->castShadow();
        glLoadIdentity();
        high.model->castShadow();
        OBJModel::setShadowReceiverFloor(NAN);
        OBJModel::finishShadows();
        return stencilOf(gl);
    };
    floor.model->render();
    placeLow();
    low.model->render();
    glLoadIdentity();
    high.model->render();

    const GLint callersBox[4] = {3, 5, 50, 40};
    for (bool scissored : {false, true}) {
        if (scissored) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(callersBox[0], callersBox[1], callersBox[2], callersBox[3]);
        }
        const std::vector<unsigned char> whole = count(NAN);
        const std::vector<unsigned char> promised = count(-0.05f);
        EXPECT_TRUE(promised == whole) << "scissored " << scissored;
        EXPECT_GT(std::count(whole.begin(), whole.end(), 1), 50) << "scissored " << scissored;
        EXPECT_EQ(bool(glIsEnabled(GL_SCISSOR_TEST)), scissored);
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        for (int i = 0; scissored && i < 4; i++)
            EXPECT_EQ(box[i], callersBox[i]) << "element " << i;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    glDisable(GL_SCISSOR_TEST);
}

} // namespace
