// Draws the model in flat bands of light with a black outline. For each corner the angle between
// normal and light becomes a coordinate into a small 1D texture of grey levels, which shades the
// material's diffuse colour; a second pass over the same faces adds the outline. renderCel puts
// the ramp on the active texture unit and makes it on demand. renderCombo puts it on unit 1 beside
// the material's own texture on unit 0, and expects the ramp to have been made before.
#define GL_GLEXT_PROTOTYPES 1

#include "OBJModel.h"

#include <GL/glext.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "MaterialColor.h"
#include "platform/Bundle.h"

GLuint shaderTexture = 0;

namespace {

constexpr int kRampSize = 32;
constexpr int kRampLineLimit = 255;

// The ramp's grey levels, one per line; a short file repeats its last value.
void readRamp(FILE* file, GLfloat (&texels)[kRampSize][3]) {
    char line[kRampLineLimit];
    float value = 0.0f;
    for (int k = 0; k < kRampSize; k++) {
        if (std::fgets(line, sizeof line, file))
            value = float(std::atof(line));
        texels[k][0] = texels[k][1] = texels[k][2] = value;
    }
}

// The ramp coordinate of one corner: how far its normal, carried into eye space,
// faces the light. Normals are directions, so the placement's translation is left out.
float rampCoordinate(const Matrix& m, const Vector& n, const Vector& light) {
    const float* M = m.m;
    const Vector e(M[0] * n.x + M[4] * n.y + M[8] * n.z, M[1] * n.x + M[5] * n.y + M[9] * n.z,
                   M[2] * n.x + M[6] * n.y + M[10] * n.z);
    // Unit() cancels a uniform scale in the placement, and light has to be of unit length too, so
    // that d is at most 1. With no rotation, normal (0, 0, 1) and renderCel's light give 2 /
    // sqrt(5), about 0.89, which picks level 28 of 32.
    const float d = e.Unit() ^ light;
    // A zero normal gives NaN; it and a turned-away corner take the darkest level.
    return std::isfinite(d) && d > 0 ? d : 0.0f;
}

void outlinePass(const OBJModel& model, GLfloat width, const GLfloat (&outlineColor)[3]) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Only back faces are drawn, as wide lines; around the silhouette these stick out past the
    // filled front faces and form the outline. The caller has to have face culling enabled, since
    // only the side to cull is chosen here.
    glPolygonMode(GL_BACK, GL_LINE);
    glLineWidth(width);
    glCullFace(GL_FRONT);
    glDepthFunc(GL_LEQUAL);
    glColor3fv(outlineColor);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < model.faceCount; i++) {
        const Face& face = model.faces[i];
        for (int k = 0; k < 3; k++)
            glVertex3fv(&model.vertices[face.vertex[k]].x);
    }
    glEnd();
    // These are fixed values, not the state found on entry, so later drawing starts from less-than
    // depth, back culling and filled polygons.
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glPolygonMode(GL_BACK, GL_FILL);
    glDisable(GL_BLEND);
}

} // namespace

// When the ramp file cannot be found or opened, shaderTexture stays 0 and renderCel tries again on
// its next call. Call this only while the name is 0, because each success generates a new one.
void OBJModel::createShaderTexture() {
    const std::optional<std::string> path = Bundle::main().pathForResource("Shader", "txt");
    if (!path)
        return;
    FILE* file = std::fopen(path->c_str(), "r");
    if (!file)
        return;
    GLfloat texels[kRampSize][3];
    readRamp(file, texels);
    std::fclose(file);

    glGenTextures(1, &shaderTexture);
    glBindTexture(GL_TEXTURE_1D, shaderTexture);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // No mipmaps are supplied, and GL's default minifying filter would need them for the texture
    // to count as complete. Nearest filtering also keeps the bands hard-edged.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Under repeat a corner facing the light head-on (coordinate 1) would wrap to the
    // darkest level.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, kRampSize, 0, GL_RGB, GL_FLOAT, texels);
}

void OBJModel::renderCel() {
    static const GLfloat outlineColor[3] = {0, 0, 0};
    // The light is given in eye space and never passes through the modelview matrix, so it stays
    // fixed relative to the viewer.
    const Vector light = Vector(0, 1, 2).Unit();

    if (shaderTexture == 0)
        createShaderTexture();
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, shaderTexture);
    Matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);

    glBegin(GL_TRIANGLES);
    for (int i = 0; i < faceCount; i++) {
        const Face& face = faces[i];
        glColor3fv(&diffuseColorOf(face.material).r);
        for (int k = 0; k < 3; k++) {
            glTexCoord1f(rampCoordinate(m, normals[face.normals[k]], light));
            glVertex3fv(&vertices[face.vertex[k]].x);
        }
    }
    glEnd();
    glDisable(GL_TEXTURE_1D);

    outlinePass(*this, 2.0f, outlineColor);
}

void OBJModel::renderCombo() {
    static const GLfloat outlineColor[3] = {0, 0, 0};
    const Vector light(0, 1, 0);

    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vector), vertices);
    glNormalPointer(GL_FLOAT, sizeof(Vector), normals);

    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);

    glActiveTexture(GL_TEXTURE1_ARB);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, shaderTexture);
    glActiveTexture(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    Matrix m;
    glGetFloatv(GL_MODELVIEW_MATRIX, m.m);

    // A run is a stretch of faces whose materials share one texture name.
    GLuint runTexture = kNoTexture;
    int i = 0;
    // A texture cannot be bound between glBegin and glEnd, so a change of texture leaves the inner
    // loop without advancing i, and the next round draws that face. Textures 5, 5, 7 take three
    // rounds: the first draws nothing and picks 5, the second draws two faces, the third draws
    // one.
    while (i < faceCount) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, runTexture);
        glBegin(GL_TRIANGLES);
        for (; i < faceCount; i++) {
            const Face& face = faces[i];
            const GLuint texture = textureMapOf(face.material);
            if (texture != runTexture) {
                runTexture = texture;
                break;
            }
            glColor3fv(&diffuseColorOf(face.material).r);
            for (int k = 0; k < 3; k++) {
                glMultiTexCoord2fv(GL_TEXTURE0_ARB, &textures[face.texture[k]].u);
                glMultiTexCoord1f(GL_TEXTURE1_ARB,
                                  rampCoordinate(m, normals[face.vertex[k]], light));
                // This sends the corner's position and so completes the vertex; the colour and
                // both texture coordinates have to be set before it.
                glArrayElement(face.vertex[k]);
            }
        }
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }

    glActiveTexture(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_1D);
    glActiveTexture(GL_TEXTURE0_ARB);

    outlinePass(*this, 3.0f, outlineColor);
}
