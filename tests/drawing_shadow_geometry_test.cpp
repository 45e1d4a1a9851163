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

TEST(ShadowStrips, GroupsHoldEveryStripOnceAndKeepFarApartStripsApart) {
    // Sixty strips about (-10, -10) and sixty about (10, 10), in turn.
    std::vector<ShadowStrip> strips;
    for (int i = 0; i < 120; i++) {
        const float at = i % 2 ? 10.0f : -10.0f, step = 0.01f * float(i);
        const Vector a(at + step, at, 0), b(at + step, at + 0.5f, 0), sweep(0, 0, -100);
        strips.push_back({{a, a + sweep, b, b + sweep}});
    }
    const auto groups = groupNearbyStrips(strips);
    size_t total = 0;
    for (const auto& group : groups) {
        total += group.size();
        for (const ShadowStrip& s : group)
            EXPECT_EQ(s.corner[0].x < 0, group[0].corner[0].x < 0) << "a group mixes the two";
    }
    EXPECT_EQ(total, strips.size());
    EXPECT_GE(groups.size(), 2u);
    EXPECT_TRUE(groupNearbyStrips({}).empty());
}

TEST(ShadowStrips, WindowBoundsOfAStripHoldOnlyItsPartAboveAHeight) {
    // Clip coordinates are the points' own x and y: the view spans -1 to 1 both ways.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int viewport[4] = {0, 0, 100, 100};
    // The edge from (-0.5, 0.3) to (0.5, 0.3) at height 1, swept 100 units down and 1 along -y.
    const Vector a(-0.5f, 0.3f, 1), b(0.5f, 0.3f, 1), sweep(0, -1, -100);
    const ShadowStrip strip{{a, a + sweep, b, b + sweep}};
    struct Case {
        float height;
        int rect[4];
    } cases[] = {
        {0, {24, 63, 52, 3}},     // down to y 0.29, window rows 64.5 to 65
        {-200, {24, 14, 52, 52}}, // the whole strip, down to y -0.7
    };
    for (const Case& c : cases) {
        WindowBounds bounds(identity, viewport);
        addStripAbove(bounds, strip, identity, c.height);
        ASSERT_TRUE(bounds.bounded());
        int rect[4];
        bounds.rect(rect);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(rect[i], c.rect[i]) << "height " << c.height << " element " << i;
    }
    WindowBounds below(identity, viewport);
    addStripAbove(below, strip, identity, 2);
    EXPECT_TRUE(below.bounded() && below.empty());
}
