#pragma once

#include <memory>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "MTLLoader.h"
#include "ShadowVolume.h"
#include "Vector.h"
#include "physics/Newton.h"

struct TexCoord {
    float u, v; // v holds the file's second coordinate negated
};

struct Triangle {
    int vertex[3];
};

struct Face {
    Vector normal;
    int vertex[3];
    int normals[3];
    int texture[3];
    Material* material; // borrowed from a library the model keeps alive
    int neighbours[3];  // face across edge k (corner k to corner k+1), -1 for none
    unsigned char visible;
};

// The game's triangle mesh, with fixed capacities held inside the object.
// Always allocate it on the heap: it is several hundred kilobytes.
class OBJModel {
  public:
    static constexpr int kCapacity = 3000;

    std::unique_ptr<MTLLoader> materialLoader; // the current library
    Vector vertices[kCapacity];
    Vector normals[kCapacity];
    TexCoord textures[kCapacity];
    Face faces[kCapacity];
    Triangle triangles[kCapacity];
    int vertexCount = 0;
    int normalCount = 0;
    int textureCount = 0;
    int faceCount = 0;
    int triangleCount = 0;
    GLuint model = 0;
    GLuint shadowList = 0;
    NewtonCollision* collision = nullptr;

    OBJModel() = default;
    ~OBJModel() = default;
    OBJModel(const OBJModel&) = delete;
    OBJModel& operator=(const OBJModel&) = delete;

    // Reading
    void initWithFile(const std::string& path);
    void calculateNormals();
    void calculateNeigbours();

    // Drawing by material
    void render();
    void renderCache();
    // Draws what render sends, recorded into a display list on the first call and replayed
    // from then on: for a model whose faces and materials no longer change. Without a list
    // name it draws as render does.
    void renderRecorded();

    // Cel shading
    void createShaderTexture();
    void renderCel();
    void renderCombo();

    // Shadow volumes
    void castShadow();
    void doShadowPass(Vector* light);
    static void startShadows();
    static void finishShadows();
    // What the frame promises the casts that follow: nothing below this world height receives
    // a shadow, and the eye looks down on everything that does. Each volume is then counted
    // only over the window rectangles of its parts above that height (within the scissor box
    // while the scissor test is on). NaN, as at start, withdraws the promise.
    static void setShadowReceiverFloor(float height);

    // Static collision tree of all faces, built on the first request.
    NewtonCollision* newtonCollisionInWorld(const NewtonWorld* world,
                                            NewtonTreeCollisionCallback callback);

  private:
    GLuint recordedList = 0;
    // The volume once more, in lists of nearby strips.
    struct ShadowPiece {
        GLuint list;
        std::vector<ShadowStrip> strips;
    };
    std::vector<ShadowPiece> shadowPieces;
    void buildShadowPieces(Vector light);
    void replayShadowVolume();
    void countShadowPieces();
    // Libraries replaced by a later "mtllib": earlier faces still point into them.
    std::vector<std::unique_ptr<MTLLoader>> replacedLoaders;
};

// The cel-shading ramp, one 1D texture shared by every model; 0 until made.
extern GLuint shaderTexture;
