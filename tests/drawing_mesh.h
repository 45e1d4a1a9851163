#pragma once

#include <memory>
#include <vector>

#include "model/OBJModel.h"

// A model filled by hand. Each corner added keeps its position, its normal and its
// texture coordinate at three different indices, each in a range of its own, and every
// other entry of the three arrays holds a decoy: a draw that looks a corner up in one
// array by its index into another finds a normal turned away from the light, a texture
// coordinate far outside the image, or a position off the view.
struct MeshBuilder {
    static constexpr int kNormalBase = OBJModel::kCapacity / 3;
    static constexpr int kTextureBase = 2 * OBJModel::kCapacity / 3;
    static inline const Vector kDecoyPosition{50, 50, 50};
    static inline const Vector kDecoyNormal{0, 0, -1};
    static constexpr TexCoord kDecoyTexCoord{-3, -3};

    struct Corner {
        int position, normal, texture;
    };

    std::unique_ptr<OBJModel> model = std::make_unique<OBJModel>();
    std::vector<Corner> corners;

    MeshBuilder() {
        OBJModel& m = *model;
        for (int i = 0; i < OBJModel::kCapacity; i++) {
            m.vertices[i] = kDecoyPosition;
            m.normals[i] = kDecoyNormal;
            m.textures[i] = kDecoyTexCoord;
        }
    }

    // A corner's normal and texture coordinate; `positionOrderNormal` is what the normal
    // array holds at the corner's position index, the normal that a draw through vertex
    // arrays takes (a decoy unless given).
    int corner(Vector position, Vector normal = Vector(0, 0, 1), TexCoord uv = {0, 0},
               Vector positionOrderNormal = kDecoyNormal) {
        OBJModel& m = *model;
        const int c = int(corners.size());
        const Corner added{c, kNormalBase + c, kTextureBase + c};
        m.vertices[added.position] = position;
        m.normals[added.position] = positionOrderNormal;
        m.normals[added.normal] = normal;
        m.textures[added.texture] = uv;
        m.vertexCount = c + 1;
        m.normalCount = added.normal + 1;
        m.textureCount = added.texture + 1;
        corners.push_back(added);
        return c;
    }

    int face(int a, int b, int c, Material* material = nullptr) {
        OBJModel& m = *model;
        Face& f = m.faces[m.faceCount];
        const int ids[3] = {a, b, c};
        for (int k = 0; k < 3; k++) {
            const Corner& corner = cornerOf(ids[k]);
            f.vertex[k] = corner.position;
            f.normals[k] = corner.normal;
            f.texture[k] = corner.texture;
            f.neighbours[k] = -1;
        }
        f.material = material;
        f.normal = (m.vertices[f.vertex[0]] - m.vertices[f.vertex[2]]) *
                   (m.vertices[f.vertex[1]] - m.vertices[f.vertex[2]]);
        m.triangleCount++;
        return m.faceCount++;
    }

    // A square of two faces, counter-clockwise seen from +z, at height z.
    void square(float x0, float y0, float x1, float y1, float z, Material* material = nullptr,
                Vector normal = Vector(0, 0, 1)) {
        const int a = corner(Vector(x0, y0, z), normal, {0, 0});
        const int b = corner(Vector(x1, y0, z), normal, {1, 0});
        const int c = corner(Vector(x1, y1, z), normal, {1, 1});
        const int d = corner(Vector(x0, y1, z), normal, {0, 1});
        face(a, b, c, material);
        face(a, c, d, material);
    }

    // Faces that share an edge's two position indices name each other across it.
    void linkNeighbours() {
        OBJModel& m = *model;
        for (int i = 0; i < m.faceCount; i++)
            for (int e = 0; e < 3; e++)
                for (int j = 0; j < m.faceCount; j++)
                    for (int f = 0; j != i && f < 3; f++) {
                        const Face& a = m.faces[i];
                        const Face& b = m.faces[j];
                        const int a0 = a.vertex[e], a1 = a.vertex[(e + 1) % 3];
                        const int b0 = b.vertex[f], b1 = b.vertex[(f + 1) % 3];
                        if ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0))
                            m.faces[i].neighbours[e] = j;
                    }
    }

  private:
    // Faces made without corners (the lit-flag tests) name corner 0 of an empty mesh.
    Corner cornerOf(int id) const {
        return id < int(corners.size()) ? corners[size_t(id)] : Corner{id, id, id};
    }
};
