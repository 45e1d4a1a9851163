#pragma once

#include <memory>

#include "model/OBJModel.h"

// A model filled by hand. Each corner added gets one index that serves as its
// position, normal and texture-coordinate index alike.
struct MeshBuilder {
    std::unique_ptr<OBJModel> model = std::make_unique<OBJModel>();

    int corner(Vector position, Vector normal = Vector(0, 0, 1), TexCoord uv = {0, 0}) {
        OBJModel& m = *model;
        m.vertices[m.vertexCount] = position;
        m.normals[m.normalCount++] = normal;
        m.textures[m.textureCount++] = uv;
        return m.vertexCount++;
    }

    int face(int a, int b, int c, Material* material = nullptr) {
        OBJModel& m = *model;
        Face& f = m.faces[m.faceCount];
        const int corners[3] = {a, b, c};
        for (int k = 0; k < 3; k++) {
            f.vertex[k] = f.normals[k] = f.texture[k] = corners[k];
            f.neighbours[k] = -1;
        }
        f.material = material;
        f.normal = (m.vertices[a] - m.vertices[c]) * (m.vertices[b] - m.vertices[c]);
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
};
