/*
 * Draws rows of coloured squares through a model's render, renderRecorded and renderCache, then
 * checks both the pixels and the GL state left behind. The fixture sets up a light that shows
 * colours unchanged, three materials and a caller's state with texturing on and a foreign texture
 * bound, so a draw that leans on that state shows wrong colours. Tests build their mesh with
 * squares, draw it, and sample square centres with pixelAt. The faces hold pointers to the
 * materials, which therefore have to outlive the mesh.
 */
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "drawing_gl.h"
#include "drawing_mesh.h"

std::ostream& operator<<(std::ostream& out, const GLTestContext::RGBA& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

namespace {

class Render : public ::testing::Test {
  protected:
    GLTestContext gl;
    Material textured, plain, other;

    void SetUp() override {
        ASSERT_TRUE(gl.valid());
        lookDownOnto(gl);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Light 0 straight down onto faces with normal +z shows each reflectance as it is.
        const GLfloat noAmbient[4] = {0, 0, 0, 1};
        // GL's default scene ambient of 0.2 would add to the light's share, as render sets the
        // ambient reflectance along with the diffuse one: a grey of 178 would come out near 214.
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        textured.diffuseColor = {1, 1, 1};
        // solidTexture leaves its new texture bound, so this one has to be made before the
        // caller's texture below.
        textured.textureMap = solidTexture(0, 255, 0);
        plain.diffuseColor = {0, 0, 1};
        plain.textureMap = kNoTexture;
        other.diffuseColor = {1, 0, 0};
        other.textureMap = kNoTexture;
        // The caller's state as the game's passes leave it: texturing on, another texture bound.
        glBindTexture(GL_TEXTURE_2D, solidTexture(255, 128, 0));
        glEnable(GL_TEXTURE_2D);
    }

    static void expectCurrentColor(const Color& c) {
        GLfloat current[4];
        glGetFloatv(GL_CURRENT_COLOR, current);
        EXPECT_FLOAT_EQ(current[0], c.r);
        EXPECT_FLOAT_EQ(current[1], c.g);
        EXPECT_FLOAT_EQ(current[2], c.b);
    }

    static void expectReflectance(const Color& c) {
        // glGetMaterialfv takes one side at a time and rejects GL_FRONT_AND_BACK, hence the loop
        // over both.
        for (GLenum side : {GL_FRONT, GL_BACK})
            for (GLenum which : {GL_AMBIENT, GL_DIFFUSE}) {
                GLfloat value[4];
                glGetMaterialfv(side, which, value);
                EXPECT_FLOAT_EQ(value[0], c.r);
                EXPECT_FLOAT_EQ(value[1], c.g);
                EXPECT_FLOAT_EQ(value[2], c.b);
                EXPECT_FLOAT_EQ(value[3], 1.0f);
            }
    }
};

// Four squares left to right, one per material; each square is two faces.
MeshBuilder squares(std::initializer_list<Material*> materials) {
    // Squares are 2 wide and start at x = -4, so their centres lie at -3, -1, 1 and 3. With fewer
    // than four materials the right end of the view stays empty.
    MeshBuilder mesh;
    float x = -4;
    for (Material* m : materials) {
        mesh.square(x, -1, x + 2, 1, 0, m);
        x += 2;
    }
    return mesh;
}

TEST_F(Render, RunsOfTexturedAndPlainMaterialsDrawEachFaceTheirOwnWay) {
    MeshBuilder mesh = squares({&textured, &textured, &plain, &textured});
    const GLuint boundBefore = GLuint(glInt(GL_TEXTURE_BINDING_2D));
    mesh.model->render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The textured faces modulate the image by the first material's colour (white);
    // the plain run shows its colour, untouched by any texture; the last run rebinds.
    const float centres[4] = {-3, -1, 1, 3};
    const int expected[4][3] = {{0, 255, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 0}};
    for (int s = 0; s < 4; s++) {
        const auto p = pixelAt(gl, centres[s], 0);
        EXPECT_TRUE(sameColor(p, expected[s][0], expected[s][1], expected[s][2]))
            << "square " << s << " " << p;
    }
    // The runs are textured, plain, textured. The current colour is still the plain run's blue, so
    // the last textured run set the reflectance but not the colour. The comparison with
    // boundBefore shows that the binding really changed.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GLuint(glInt(GL_TEXTURE_BINDING_2D)), textured.textureMap);
    EXPECT_NE(boundBefore, textured.textureMap);
    expectCurrentColor(plain.diffuseColor);
    expectReflectance(textured.diffuseColor);
}

TEST_F(Render, LeavesColourOfLastPlainRunOrOfTheFirstMaterial) {
    struct Case {
        std::initializer_list<Material*> materials;
        Material* colour;
        Material* reflectance;
    };
    const Case cases[] = {
        {{&plain, &other}, &other, &other},
        {{&textured, &textured}, &textured, &textured},
        {{&plain, &textured}, &plain, &textured},
    };
    for (const Case& c : cases) {
        // No material has this grey, so a render that failed to set the colour would be noticed.
        // The cases need no clear between them because they compare state and no pixels.
        glColor3f(0.5f, 0.5f, 0.5f);
        MeshBuilder mesh = squares(c.materials);
        mesh.model->render();
        expectCurrentColor(c.colour->diffuseColor);
        expectReflectance(c.reflectance->diffuseColor);
    }
}

TEST_F(Render, PlainMaterialsBindNoTexture) {
    // Equal values at another address: runs are told apart by material pointer, not by colour.
    Material twin = plain;
    const GLuint bound = GLuint(glInt(GL_TEXTURE_BINDING_2D));
    MeshBuilder mesh = squares({&plain, &twin, &other});
    mesh.model->render();
    EXPECT_EQ(GLuint(glInt(GL_TEXTURE_BINDING_2D)), bound);
    // Two records with the same colour are two runs; the last one sets the colour.
    expectCurrentColor(other.diffuseColor);
    // Blue is the telling colour here: if texturing had stayed on, the caller's (255, 128, 0)
    // texture would turn it black, while the red square would look the same.
    EXPECT_TRUE(sameColor(pixelAt(gl, -3, 0), 0, 0, 255));
    EXPECT_TRUE(sameColor(pixelAt(gl, -1, 0), 0, 0, 255));
    EXPECT_TRUE(sameColor(pixelAt(gl, 1, 0), 255, 0, 0));
}

TEST_F(Render, FacesWithoutMaterialAreDrawnPlainInNeutralGrey) {
    MeshBuilder mesh = squares({nullptr, &textured, nullptr});
    mesh.model->render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // 178 is about 0.7 of 255. The textured square between the grey ones makes render switch
    // texturing on and off again; green at full 255 shows that the grey did not carry over into
    // it.
    EXPECT_TRUE(sameColor(pixelAt(gl, -3, 0), 178, 178, 178)) << pixelAt(gl, -3, 0);
    EXPECT_TRUE(sameColor(pixelAt(gl, -1, 0), 0, 255, 0)) << pixelAt(gl, -1, 0);
    EXPECT_TRUE(sameColor(pixelAt(gl, 1, 0), 178, 178, 178)) << pixelAt(gl, 1, 0);
}

// The state render leaves, as a caller sees it.
struct LeftState {
    bool texturing;
    GLint bound;
    GLfloat colour[4], reflectance[4];
    static LeftState read() {
        LeftState s{bool(glIsEnabled(GL_TEXTURE_2D)), glInt(GL_TEXTURE_BINDING_2D), {}, {}};
        glGetFloatv(GL_CURRENT_COLOR, s.colour);
        glGetMaterialfv(GL_BACK, GL_DIFFUSE, s.reflectance);
        return s;
    }
    // Exact float comparison is right here, since a replay has to set the very same values.
    bool operator==(const LeftState& o) const {
        return texturing == o.texturing && bound == o.bound &&
               std::equal(colour, colour + 4, o.colour) &&
               std::equal(reflectance, reflectance + 4, o.reflectance);
    }
};

TEST_F(Render, RecordedDrawingShowsAndLeavesWhatRenderDoes) {
    MeshBuilder mesh = squares({&textured, &plain, &textured, &other});
    const GLint callersTexture = glInt(GL_TEXTURE_BINDING_2D);
    mesh.model->render();
    const std::vector<unsigned char> drawn = gl.readPixels();
    const LeftState left = LeftState::read();

    // The first call records and draws, later ones replay, each from the caller's state.
    for (int call = 0; call < 2; call++) {
        // Without the clear, a call that drew nothing would pass on the picture already there. The
        // lines after it undo what the previous draw left: texturing off, a material's texture
        // bound and the last plain colour.
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(callersTexture));
        glColor3f(0.5f, 0.5f, 0.5f);
        mesh.model->renderRecorded();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_TRUE(gl.readPixels() == drawn) << "call " << call;
        EXPECT_TRUE(LeftState::read() == left) << "call " << call;
    }
}

TEST_F(Render, EmptyModelAndCacheDrawNothingAndChangeNothing) {
    MeshBuilder empty;
    // This mesh has a face but nothing has been recorded for it, so renderCache has nothing to
    // replay. Its square would cover x = -3, the first point sampled below.
    MeshBuilder mesh = squares({&plain});
    glColor3f(0.25f, 0.5f, 0.75f);
    empty.model->render();
    mesh.model->renderCache();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    expectCurrentColor({0.25f, 0.5f, 0.75f});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    for (float x : {-3.0f, 0.0f, 3.0f})
        EXPECT_TRUE(sameColor(pixelAt(gl, x, 0), 0, 0, 0));
}

} // namespace
