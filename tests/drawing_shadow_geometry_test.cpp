#include <cmath>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "drawing_mesh.h"
#include "model/ShadowVolume.h"

namespace {

void expectVector(const Vector& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// The tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1), wound outward.
MeshBuilder tetrahedron() {
    MeshBuilder mesh;
    mesh.corner(Vector(0, 0, 0));
    mesh.corner(Vector(1, 0, 0));
    mesh.corner(Vector(0, 1, 0));
    mesh.corner(Vector(0, 0, 1));
    mesh.face(0, 2, 1); // bottom, normal -z
    mesh.face(0, 1, 3); // y = 0, normal -y
    mesh.face(0, 3, 2); // x = 0, normal -x
    mesh.face(1, 2, 3); // slanted, normal (1, 1, 1)
    mesh.linkNeighbours();
    return mesh;
}

} // namespace

TEST(ShadowLitFlags, FaceIsLitOnlyWhenTurnedTowardTheLight) {
    const Vector light(0.75f, -1, -1);
    const float nan = std::nanf("");
    struct Case {
        Vector normal;
        int lit;
    } cases[] = {
        {Vector(0, 0, 1), 1},   // d = -1
        {Vector(0, 0, -1), 0},  // d = 1
        {Vector(4, 3, 0), 0},   // edge-on, d = 0
        {Vector(0, 0, 0), 0},   // degenerate face
        {Vector(nan, 0, 1), 0}, // NaN product
    };
    MeshBuilder mesh;
    for (const Case& c : cases) {
        const int f = mesh.face(0, 0, 0);
        mesh.model->faces[f].normal = c.normal;
        mesh.model->faces[f].visible = 1 - c.lit;
    }
    markLitFaces(*mesh.model, light);
    for (int i = 0; i < mesh.model->faceCount; i++)
        EXPECT_EQ(mesh.model->faces[i].visible, cases[i].lit) << "case " << i;
}

TEST(ShadowStrips, LoneLitTriangleSweepsAllThreeEdgesAlongTheLight) {
    MeshBuilder mesh;
    mesh.corner(Vector(0, 0, 0));
    mesh.corner(Vector(1, 0, 0));
    mesh.corner(Vector(0, 1, 0));
    mesh.face(0, 1, 2);
    const Vector light(0, 0, -1);
    markLitFaces(*mesh.model, light);
    ASSERT_EQ(mesh.model->faces[0].visible, 1);

    const auto strips = silhouetteStrips(*mesh.model, light);
    ASSERT_EQ(strips.size(), 3u);
    expectVector(strips[0].corner[0], 0, 0, 0);
    expectVector(strips[0].corner[1], 0, 0, -100);
    expectVector(strips[0].corner[2], 1, 0, 0);
    expectVector(strips[0].corner[3], 1, 0, -100);
    // Edges 1 and 2 follow in order.
    expectVector(strips[1].corner[0], 1, 0, 0);
    expectVector(strips[2].corner[2], 0, 0, 0);

    // Both triangles of the strip face out of the volume, away from the third corner.
    const Vector* s = strips[0].corner;
    for (const Vector& n : {(s[1] - s[0]) * (s[2] - s[0]), (s[1] - s[2]) * (s[3] - s[2])}) {
        expectVector(n, 0, -100, 0);
    }
}

TEST(ShadowStrips, ClosedMeshGivesEachLitUnlitEdgeOnceFromTheLitSide) {
    MeshBuilder mesh = tetrahedron();
    // Lights the slanted face and the y = 0 face, which share the edge 1-3.
    const Vector light(0, 1, -2);
    markLitFaces(*mesh.model, light);
    const int lit[4] = {0, 1, 0, 1};
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(mesh.model->faces[i].visible, lit[i]) << "face " << i;

    std::set<std::pair<int, int>> edges;
    const auto strips = silhouetteStrips(*mesh.model, light);
    auto indexOf = [&](const Vector& v) {
        for (int i = 0; i < mesh.model->vertexCount; i++)
            if ((mesh.model->vertices[i] - v).LengthSqr() == 0)
                return i;
        return -1;
    };
    for (const ShadowStrip& strip : strips)
        edges.insert({indexOf(strip.corner[0]), indexOf(strip.corner[2])});
    // Face 1 (0,1,3): edges 0-1 and 3-0; face 3 (1,2,3): edges 1-2 and 2-3.
    const std::set<std::pair<int, int>> expected = {{0, 1}, {3, 0}, {1, 2}, {2, 3}};
    EXPECT_EQ(strips.size(), 4u);
    EXPECT_EQ(edges, expected);
}

TEST(ShadowStrips, NothingLitGivesNoStrips) {
    MeshBuilder mesh = tetrahedron();
    markLitFaces(*mesh.model, Vector(0, 0, 0));
    EXPECT_TRUE(silhouetteStrips(*mesh.model, Vector(0, 0, 0)).empty());

    MeshBuilder empty;
    EXPECT_TRUE(silhouetteStrips(*empty.model, Vector(0, 0, -1)).empty());
}
