/*
 * Refines an indexed list of points and faces, then hands every face to a Mesh as three corners.
 * Faces hold point indices, so the point list can grow while they are being split. Neighbouring
 * faces find the middle of their shared edge through a map, which leaves no cracks between them.
 */
#include "Sphere.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace resgen {

namespace {

struct Triangle {
    int a, b, c;
};

struct Icosphere {
    std::vector<Vec3> points;
    std::vector<Triangle> faces;
    std::map<std::pair<int, int>, int> midpoints;

    // Halves an edge once and gives both faces beside it the same index. The key is ordered, so
    // (3, 7) and (7, 3) meet in one entry.
    int midpoint(int a, int b) {
        const std::pair<int, int> key = std::minmax(a, b);
        auto found = midpoints.find(key);
        if (found != midpoints.end())
            return found->second;
        // The middle of a chord lies inside the sphere, so it is scaled back to length 1.
        points.push_back(normalized((points[a] + points[b]) * 0.5));
        const int index = static_cast<int>(points.size()) - 1;
        midpoints.emplace(key, index);
        return index;
    }

    void subdivide() {
        std::vector<Triangle> finer;
        for (const Triangle& t : faces) {
            const int ab = midpoint(t.a, t.b), bc = midpoint(t.b, t.c), ca = midpoint(t.c, t.a);
            // Three corner triangles and the middle one, wound like their parent; two rounds turn
            // 20 faces into 80, then 320.
            finer.insert(finer.end(), {{t.a, ab, ca}, {t.b, bc, ab}, {t.c, ca, bc}, {ab, bc, ca}});
        }
        faces = std::move(finer);
    }
};

Icosphere icosahedron() {
    const double t = (1.0 + std::sqrt(5.0)) / 2.0;
    Icosphere s;
    for (Vec3 p : {Vec3{-1, t, 0},
                   {1, t, 0},
                   {-1, -t, 0},
                   {1, -t, 0},
                   {0, -1, t},
                   {0, 1, t},
                   {0, -1, -t},
                   {0, 1, -t},
                   {t, 0, -1},
                   {t, 0, 1},
                   {-t, 0, -1},
                   {-t, 0, 1}})
        s.points.push_back(normalized(p));
    s.faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    return s;
}

} // namespace

Mesh sphereMesh(int subdivisions) {
    Icosphere s = icosahedron();
    for (int i = 0; i < subdivisions; ++i)
        s.subdivide();
    Mesh mesh;
    mesh.beginSolid();
    // The sphere only casts the ball's shadow: one texture coordinate serves every corner.
    const int uv = mesh.texcoord(0, 0);
    for (const Triangle& t : s.faces) {
        Corner c[3];
        int k = 0;
        for (int i : {t.a, t.b, t.c}) {
            c[k++] = {mesh.position(s.points[i]), uv, mesh.normal(s.points[i])};
        }
        const Vec3 n = cross(s.points[t.b] - s.points[t.a], s.points[t.c] - s.points[t.a]);
        // A normal that points away from the origin is outward; otherwise two corners are swapped,
        // so the faces wind counter-clockwise seen from outside.
        if (dot(n, s.points[t.a]) > 0)
            mesh.triangle("grey", c[0], c[1], c[2]);
        else
            mesh.triangle("grey", c[0], c[2], c[1]);
    }
    return mesh;
}

} // namespace resgen
