// Draws small meshes with renderCel and renderCombo, then reads back pixels and GL state to check
// shading, materials and outlines. Shade comes from a ramp of 32 greys, loaded from Shader.txt in
// the bundle's resource folder into a one-dimensional texture whose name is kept in the global
// shaderTexture. While that name is 0 a draw tries to load the file, so a test writes the ramp
// first, and the name goes back to 0 for each new context. The last test also draws with the
// ordinary render and saves the three results as one picture.
#define GL_GLEXT_PROTOTYPES 1

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glext.h>
#include <QImage>
#include <gtest/gtest.h>
#include <unistd.h>

#include "drawing_gl.h"
#include "drawing_mesh.h"
#include "platform/Bundle.h"

namespace fs = std::filesystem;

namespace {

// A sphere of the given radius about the origin, shared corners, wound outward;
// the upper half in `top`, the lower half in `bottom`.
MeshBuilder sphere(float r, Material* top, Material* bottom, int stacks = 16, int slices = 32) {
    MeshBuilder mesh;
    // The last column repeats the positions of the first with texture coordinate 4 instead of 0,
    // so the texture can go on up to the seam. n is also given as the position-order normal, so
    // both cel methods find the same normals on a sphere.
    for (int i = 0; i <= stacks; i++)
        for (int j = 0; j <= slices; j++) {
            const double theta = M_PI * i / stacks, phi = 2 * M_PI * j / slices;
            const Vector n(float(std::sin(theta) * std::cos(phi)),
                           float(std::sin(theta) * std::sin(phi)), float(std::cos(theta)));
            mesh.corner(r * n, n, {4.0f * j / slices, 2.0f * i / stacks}, n);
        }
    auto at = [&](int i, int j) { return i * (slices + 1) + j; };
    for (int i = 0; i < stacks; i++)
        for (int j = 0; j < slices; j++) {
            // No zero-area faces at the poles: they would draw as outline lines.
            Material* m = i < stacks / 2 ? top : bottom;
            // On the first ring (i, j) and (i, j + 1) are the same pole point, so this triangle
            // alone has area there; on the last ring the lower two corners meet and only the other
            // triangle is made.
            if (i < stacks - 1)
                mesh.face(at(i, j), at(i + 1, j), at(i + 1, j + 1), m);
            if (i > 0)
                mesh.face(at(i, j), at(i + 1, j + 1), at(i, j + 1), m);
        }
    return mesh;
}

// A big triangle over the whole view, all corners with one normal (and, in the normal
// array at their position indices, another one).
MeshBuilder sheet(Vector normal, Material* material,
                  Vector positionOrderNormal = MeshBuilder::kDecoyNormal) {
    MeshBuilder mesh;
    mesh.corner(Vector(-8, -8, 0), normal, {0, 0}, positionOrderNormal);
    mesh.corner(Vector(8, -8, 0), normal, {0, 0}, positionOrderNormal);
    mesh.corner(Vector(0, 8, 0), normal, {0, 0}, positionOrderNormal);
    mesh.face(0, 1, 2, material);
    return mesh;
}

// The count includes the descriptor the iterator itself holds on the folder, so only the
// difference between two calls means anything.
int openFileCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        count++;
    return count;
}

// Gives each test a 64 by 64 context, an empty resource folder of its own and a cleared white view
// with depth test and face culling on. No Shader.txt exists until the test calls writeRamp.
class Cel : public ::testing::Test {
  protected:
    GLTestContext gl{64, 64};
    fs::path resources;
    Material white, blue;

    void SetUp() override {
        ASSERT_TRUE(gl.valid());
        resources = fs::temp_directory_path() /
                    ("tiltwell-cel-" + std::to_string(getpid()) + "-" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(resources);
        fs::create_directories(resources);
        Bundle::main().setResourcePath(resources.string());
        shaderTexture = 0; // each test has a context of its own
        white.diffuseColor = {1, 1, 1};
        white.textureMap = kNoTexture;
        blue.diffuseColor = {0, 0, 1};
        blue.textureMap = kNoTexture;
        lookDownOnto(gl);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }

    void TearDown() override { fs::remove_all(resources); }

    void writeRamp(const std::string& text) {
        std::ofstream(resources / "Shader.txt", std::ios::binary) << text;
    }

    static std::vector<float> rampGreys() {
        // Filled with -1, which no grey can be, so that a texture read that writes nothing shows
        // up as wrong values.
        std::vector<float> texels(32 * 3, -1.0f);
        glBindTexture(GL_TEXTURE_1D, shaderTexture);
        glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_FLOAT, texels.data());
        std::vector<float> greys;
        for (int k = 0; k < 32; k++) {
            EXPECT_EQ(texels[3 * k], texels[3 * k + 1]);
            EXPECT_EQ(texels[3 * k], texels[3 * k + 2]);
            greys.push_back(texels[3 * k]);
        }
        return greys;
    }
};

std::string lines(int count, const std::function<std::string(int)>& line) {
    std::string text;
    for (int k = 0; k < count; k++)
        text += line(k) + "\n";
    return text;
}

TEST_F(Cel, RampTakesOneGreyPerLineFromTheFirst32Lines) {
    std::vector<float> forty;
    for (int k = 0; k < 32; k++)
        forty.push_back(float(k + 1) / 40);
    // Line by line: 0.5; abc gives 0; 0.25 despite the spaces and carriage return; 7 clamps to 1;
    // 0.75 with its 250 spaces fills exactly 254 characters, so 0.125 is read as a line of its own
    // and then repeats through the remaining 26 texels.
    std::vector<float> shortRamp = {0.5f, 0.0f, 0.25f, 1.0f, 0.75f, 0.125f};
    shortRamp.resize(32, 0.125f);

    struct Case {
        std::string text;
        std::vector<float> greys;
    } cases[] = {
        {lines(40, [](int k) { return std::to_string(double(k + 1) / 40); }), forty},
        // No number is black; a short file repeats its last value; values clamp to 1;
        // a line beyond 254 characters goes on as the next line.
        {"0.5\nabc\n  0.25\r\n7\n0.75" + std::string(250, ' ') + "0.125\n", shortRamp},
        {"", std::vector<float>(32, 0.0f)},
    };
    for (const Case& c : cases) {
        writeRamp(c.text);
        const int filesBefore = openFileCount();
        MeshBuilder mesh;
        mesh.model->createShaderTexture();
        EXPECT_EQ(openFileCount(), filesBefore);
        ASSERT_NE(shaderTexture, 0u);
        const std::vector<float> greys = rampGreys();
        // Rounding to eight bits can move a grey by 0.5 / 255 at most; 0.6 leaves a little room
        // for float error.
        for (int k = 0; k < 32; k++)
            // Stored at eight bits per channel.
            EXPECT_NEAR(greys[k], c.greys[k], 0.6 / 255) << "texel " << k;
        EXPECT_EQ(glInt(GL_TEXTURE_BINDING_1D), GLint(shaderTexture));
        GLint filter = 0;
        glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, &filter);
        EXPECT_EQ(filter, GL_NEAREST);
        // Cleared so that the check for a non-zero name in the next round tests that round's own
        // texture.
        shaderTexture = 0;
    }
}

TEST_F(Cel, WithoutRampFileNoTextureIsMadeAndTheNextDrawTriesAgain) {
    MeshBuilder mesh = sheet(Vector(0, 1, 2), &white);
    mesh.model->createShaderTexture();
    EXPECT_EQ(shaderTexture, 0u);
    mesh.model->renderCel();
    EXPECT_EQ(shaderTexture, 0u);
    EXPECT_EQ(glInt(GL_TEXTURE_BINDING_1D), 0);

    writeRamp(lines(32, [](int) { return "0.5"; }));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The same model picks the file up now, with nothing reset in between, because the name is
    // still 0. White times 0.5 is 127.
    mesh.model->renderCel();
    EXPECT_NE(shaderTexture, 0u);
    EXPECT_TRUE(sameColor(pixelAt(gl, 0, 0), 127, 127, 127)) << pixelAt(gl, 0, 0).r;
}

TEST_F(Cel, CornerShadeFollowsItsNormalAgainstTheLight) {
    // Texel 0 is 0.2, texel 31 is 1, the rest 0.6.
    writeRamp(lines(32, [](int k) { return k == 0 ? "0.2" : k == 31 ? "1" : "0.6"; }));
    // The light lies along (0, 1, 2). For the normal (0, 1, 0) the cosine is 1 / sqrt(5), about
    // 0.45, which falls near texel 14 of 32 and gives 0.6 * 255 = 153. A negative cosine and the
    // zero-length normal both end on texel 0, 0.2 * 255 = 51.
    struct Case {
        const char* what;
        Vector normal;
        float shift;
        int grey;
    } cases[] = {
        {"turned away", Vector(0, -1, -2), 0, 51},
        {"at a right angle", Vector(1, 0, 0), 0, 51},
        {"zero length", Vector(0, 0, 0), 0, 51},
        {"partly toward", Vector(0, 1, 0), 0, 153},
        {"straight at the light", Vector(0, 2, 4), 0, 255},
        {"at a right angle, model moved", Vector(1, 0, 0), 1, 51},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        // A moved model has to keep its shade: the light is a direction, so the model's position
        // must not enter the sum.
        glTranslatef(0.5f * c.shift, c.shift, 0);
        MeshBuilder mesh = sheet(c.normal, &white);
        mesh.model->renderCel();
        const auto p = pixelAt(gl, 0, 0);
        EXPECT_TRUE(sameColor(p, c.grey, c.grey, c.grey)) << c.what << ": " << p.r;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// renderCel looks a corner's normal up by its normal index; renderCombo draws through
// vertex arrays, so it takes the normal at the corner's position index, for the ramp too.
TEST_F(Cel, CelShadesByTheNormalIndexComboByThePositionIndex) {
    // Texel 0 is 0.2, texel 31 is 1, the rest 0.6.
    writeRamp(lines(32, [](int k) { return k == 0 ? "0.2" : k == 31 ? "1" : "0.6"; }));
    // Turned away from both lights at its normal index; at its position index, (0, 1, 0):
    // part way toward renderCel's light and straight at renderCombo's.
    MeshBuilder mesh = sheet(Vector(0, -1, -2), &white, Vector(0, 1, 0));
    // A method that used the other's index would show: renderCel would give the middle grey 153,
    // and renderCombo the shadow grey 51.
    struct Case {
        const char* what;
        void (OBJModel::*draw)();
        int grey;
    } cases[] = {{"renderCel", &OBJModel::renderCel, 51},
                 {"renderCombo", &OBJModel::renderCombo, 255}};
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ((*mesh.model).*c.draw)();
        const auto p = pixelAt(gl, 0, 0);
        EXPECT_TRUE(sameColor(p, c.grey, c.grey, c.grey)) << c.what << ": " << p.r;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Cel, ComboRunsFollowTextureNamesAndColoursChangePerFace) {
    writeRamp("0.5\n");
    MeshBuilder none;
    none.model->createShaderTexture();
    // c and d both carry kNoTexture, so the faces make three runs, a, b and then c with d, and the
    // colour has to change inside the last one. a and b are both white, so only their textures
    // tell them apart.
    Material a = white, b = white, c = blue, d = white;
    a.textureMap = solidTexture(0, 255, 0);
    b.textureMap = solidTexture(255, 0, 0);
    d.diffuseColor = {1, 1, 0};

    MeshBuilder mesh;
    // Four squares, each two units wide, run from -4 to 4; their centres, -3, -1, 1 and 3, are
    // where the pixels are read.
    float x = -4;
    for (Material* m : {&a, &b, &c, &d}) {
        mesh.square(x, -1, x + 2, 1, 0, m);
        x += 2;
    }
    mesh.model->renderCombo();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Every corner faces the light at a right angle: texel 0 halves each colour.
    const int expected[4][3] = {{0, 127, 0}, {127, 0, 0}, {0, 0, 127}, {127, 127, 0}};
    for (int s = 0; s < 4; s++) {
        const auto p = pixelAt(gl, -3.0f + 2 * s, 0);
        EXPECT_TRUE(sameColor(p, expected[s][0], expected[s][1], expected[s][2]))
            << "square " << s << ": " << p.r << "," << p.g << "," << p.b;
    }
    // The last run, C with D, is bound to the no-image name.
    EXPECT_EQ(GLuint(glInt(GL_TEXTURE_BINDING_2D)), kNoTexture);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    // The ramp is expected on texture unit 1 and the images on unit 0. Binding and enable state
    // belong to the active unit, so the test switches over to look and then switches back.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_EQ(GLuint(glInt(GL_TEXTURE_BINDING_1D)), shaderTexture);
    glActiveTexture(GL_TEXTURE0);
    // The arrays are expected to stay on after the draw, still pointing at this model's vertices,
    // so later array drawing has to set its own pointers.
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    GLvoid* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<void*>(mesh.model->vertices));
}

TEST_F(Cel, FacesWithoutMaterialAreDrawnInNeutralGrey) {
    // With the ramp at 1 throughout, the face colour shows unchanged: 178 is about 0.7 of 255.
    writeRamp("1\n");
    for (auto draw : {&OBJModel::renderCel, &OBJModel::renderCombo}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        MeshBuilder mesh = sheet(Vector(0, 1, 2), nullptr);
        ((*mesh.model).*draw)();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(sameColor(pixelAt(gl, 0, 0), 178, 178, 178)) << pixelAt(gl, 0, 0).r;
    }
}

TEST_F(Cel, BothWaysLeaveInitialStateAndTheirOutlineSettings) {
    writeRamp("1\n");
    MeshBuilder ball = sphere(3, &white, &blue);
    MeshBuilder empty;
    struct Case {
        const char* what;
        OBJModel& model;
        void (OBJModel::*draw)();
        float width;
        bool texture2D;
    } cases[] = {
        {"renderCel", *ball.model, &OBJModel::renderCel, 2.0f, false},
        {"renderCombo", *ball.model, &OBJModel::renderCombo, 3.0f, false},
        {"renderCel, no faces", *empty.model, &OBJModel::renderCel, 2.0f, false},
        {"renderCombo, no faces", *empty.model, &OBJModel::renderCombo, 3.0f, true},
    };
    for (const Case& c : cases) {
        // Blending, depth function, culled side, back polygon mode, line width and colour start at
        // values other than those checked below, so a pass means that the draw set them. Width 5,
        // for instance, has to become 2 or 3.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthFunc(GL_ALWAYS);
        glCullFace(GL_FRONT);
        glPolygonMode(GL_BACK, GL_LINE);
        glLineWidth(5);
        glColor3f(1, 1, 1);
        // Off beforehand, so the true expected for renderCombo without faces means that the method
        // turns 2D texturing on itself; with the ball, whose faces have no image, it ends off.
        glDisable(GL_TEXTURE_2D);

        (c.model.*c.draw)();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(glInt(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(glInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(glInt(GL_DEPTH_FUNC), GL_LESS);
        EXPECT_EQ(glInt(GL_CULL_FACE_MODE), GL_BACK);
        GLint modes[2];
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_FILL);
        EXPECT_EQ(modes[1], GL_FILL);
        GLfloat width = 0, colour[4];
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, c.width);
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0f);
        EXPECT_EQ(colour[3], 1.0f);
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
        EXPECT_EQ(bool(glIsEnabled(GL_TEXTURE_2D)), c.texture2D);
    }
}

TEST_F(Cel, OutlinesShowAsBlackAroundTheModel) {
    writeRamp("1\n");
    Material red = white;
    red.diffuseColor = {1, 0, 0};
    MeshBuilder ball = sphere(3, &red, &red);
    for (auto draw : {&OBJModel::renderCel, &OBJModel::renderCombo}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ((*ball.model).*draw)();
        // From the left edge along the middle row: background, then the outline, then red.
        int x = 0;
        while (x < gl.width() && sameColor(gl.pixel(x, 32), 255, 255, 255))
            x++;
        // With nothing drawn x would reach the width of 64; stopping here keeps the next line from
        // asking for a pixel outside the picture.
        ASSERT_LT(x, 16);
        EXPECT_TRUE(sameColor(gl.pixel(x, 32), 0, 0, 0, 10)) << "x " << x;
        EXPECT_TRUE(sameColor(gl.pixel(32, 32), 255, 0, 0, 10))
            << gl.pixel(32, 32).r << "," << gl.pixel(32, 32).g << "," << gl.pixel(32, 32).b;
        // The silhouette is 3 units out: 24 pixels from the centre.
        EXPECT_NEAR(x, 32 - 24, 2);
    }
}

// A square drawn from both sides: the back faces lie exactly on the front ones, so their
// outline, the diagonal across the middle included, is at the depth already drawn there.
TEST_F(Cel, OutlinesLyingOnTheDrawnSurfaceShow) {
    writeRamp("0.5\n");
    MeshBuilder mesh;
    mesh.square(-3, -3, 3, 3, 0, &white);
    // The same corners in the opposite winding; both faces share the edge from 0 to 2, which is
    // the diagonal through the centre. The outline pass has to let equal depth through: under
    // GL_LESS these lines would be dropped.
    mesh.face(0, 2, 1, &white);
    mesh.face(0, 3, 2, &white);
    for (auto draw : {&OBJModel::renderCel, &OBJModel::renderCombo}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ((*mesh.model).*draw)();
        const auto onDiagonal = pixelAt(gl, 0, 0), aside = pixelAt(gl, 1.5f, -1.5f);
        EXPECT_TRUE(sameColor(onDiagonal, 0, 0, 0, 10)) << "on the diagonal: " << onDiagonal.r;
        EXPECT_TRUE(sameColor(aside, 127, 127, 127)) << "beside it: " << aside.r;
    }
}

// A checker of two colours, 8 by 8 texels, repeating.
GLuint checkerTexture() {
    unsigned char texels[8][8][4];
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            const bool odd = (i + j) % 2;
            const unsigned char c[4] = {odd ? (unsigned char)230 : (unsigned char)30,
                                        odd ? (unsigned char)190 : (unsigned char)120,
                                        odd ? (unsigned char)40 : (unsigned char)140, 255};
            std::copy(c, c + 4, texels[i][j]);
        }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
    // incomplete and not applied. Nearest also keeps the texels to two exact colours, which the
    // colour count in the picture test relies on.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return name;
}

TEST(CelPicture, SphereDrawnEachWaySavedSideBySide) {
    GLTestContext gl(384, 128);
    ASSERT_TRUE(gl.valid());
    const fs::path resources =
        fs::temp_directory_path() / ("tiltwell-cel-picture-" + std::to_string(getpid()));
    fs::create_directories(resources);
    Bundle::main().setResourcePath(resources.string());
    // Four bands: shadow, two middle tones, highlight.
    std::ofstream(resources / "Shader.txt") << lines(32, [](int k) {
        return k < 8 ? "0.3" : k < 18 ? "0.6" : k < 28 ? "0.8" : "1";
    });
    // This test does not use the Cel fixture, so it clears the name itself for its new context.
    shaderTexture = 0;

    Material checker, orange;
    checker.diffuseColor = {1, 1, 1};
    checker.textureMap = checkerTexture();
    orange.diffuseColor = {1.0f, 0.5f, 0.1f};
    orange.textureMap = kNoTexture;
    MeshBuilder ball = sphere(3.2f, &checker, &orange);

    glClearColor(0.85f, 0.9f, 1.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    const GLfloat lightPosition[4] = {-0.5f, 1.0f, 2.0f, 0.0f};

    for (int panel = 0; panel < 3; panel++) {
        glViewport(128 * panel, 0, 128, 128);
        lookDownOnto(gl);
        glRotatef(-60, 1, 0, 0);
        glRotatef(20, 0, 0, 1);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (panel == 0) {
            // GL transforms the position by the matrix in force at this call, so the light, set
            // after the rotations, turns with the ball. The fourth component, 0, makes it a
            // direction.
            glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
            glEnable(GL_LIGHTING);
            glEnable(GL_LIGHT0);
            glEnable(GL_TEXTURE_2D);
            ball.model->render();
            glDisable(GL_LIGHTING);
        } else if (panel == 1) {
            ball.model->renderCel();
        } else {
            ball.model->renderCombo();
        }
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "panel " << panel;
    }
    glViewport(0, 0, gl.width(), gl.height());

    const std::vector<unsigned char> pixels = gl.readPixels();
    const char* dir = std::getenv("TILTWELL_SCREENSHOT_DIR");
    const fs::path picture = fs::path(dir ? dir : ".") / "drawing_modes.png";
    // The image uses the pixel buffer in place, which lives to the end of the test. GL's first row
    // is the bottom one and QImage's the top one, hence the flip.
    QImage(pixels.data(), gl.width(), gl.height(), QImage::Format_RGBA8888)
        .mirrored()
        .save(QString::fromStdString(picture.string()));
    EXPECT_TRUE(fs::exists(picture));
    fs::remove_all(resources);

    // Smooth lighting gives many shades; the ramp gives a few hard bands.
    auto coloursIn = [&](int panel) {
        std::set<unsigned> colours;
        // Takes a 48 by 48 window around the panel's centre, columns 168 to 215 for panel 1, and
        // packs red, green and blue into one number for the set.
        for (int y = 40; y < 88; y++)
            for (int x = 128 * panel + 40; x < 128 * panel + 88; x++) {
                const unsigned char* p = &pixels[(size_t(y) * gl.width() + x) * 4];
                colours.insert(p[0] << 16 | p[1] << 8 | p[2]);
            }
        return colours.size();
    };
    EXPECT_GT(coloursIn(0), 40u);
    // Two checker colours and orange in four bands give at most 3 * 4 = 12 colours.
    EXPECT_LE(coloursIn(1), 12u);
    EXPECT_GE(coloursIn(2), 4u);
}

} // namespace
