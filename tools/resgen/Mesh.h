#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

namespace resgen {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator*(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline double dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 normalized(Vec3 v);

struct Corner {
    int position;
    int texcoord;
    int normal;
};

// A triangle mesh written as OBJ text. Positions, normals and texture coordinates are
// pooled by exact value, so faces of one solid share the indices along their edges.
class Mesh {
  public:
    // Positions are pooled within one solid only: faces of different solids never
    // share an index, even where they touch.
    void beginSolid() { positionPool_.clear(); }
    int position(Vec3 p);
    int normal(Vec3 n);
    int texcoord(double u, double v);

    // Corners in counter-clockwise order as seen from outside.
    void triangle(const std::string& material, Corner a, Corner b, Corner c);

    // A planar quad whose outside is `outward`; the corner order is fixed to match it.
    // `uv` maps a point of the quad to its texture coordinate.
    template <typename UV>
    void quad(const std::string& material, std::array<Vec3, 4> p, Vec3 outward, UV uv) {
        if (dot(cross(p[1] - p[0], p[2] - p[0]), outward) < 0)
            std::swap(p[1], p[3]);
        const int n = normal(outward);
        std::array<Corner, 4> c;
        for (int i = 0; i < 4; ++i) {
            auto [u, v] = uv(p[i]);
            c[i] = {position(p[i]), texcoord(u, v), n};
        }
        triangle(material, c[0], c[1], c[2]);
        triangle(material, c[0], c[2], c[3]);
    }

    // OBJ text with CR LF line ends; faces come grouped by material in the order
    // the materials were first used.
    std::string objText(const std::string& header, const std::string& library) const;

    size_t positionCount() const { return positions_.size(); }
    size_t faceCount() const { return faces_.size(); }

  private:
    struct Face {
        int material;
        std::array<Corner, 3> corners;
    };
    int pooled(std::map<std::array<long long, 3>, int>& pool, std::vector<Vec3>& items, Vec3 v);

    std::vector<Vec3> positions_, normals_, texcoords_;
    std::map<std::array<long long, 3>, int> positionPool_, normalPool_, texcoordPool_;
    std::vector<std::string> materials_;
    std::vector<Face> faces_;
};

// Formats a number for a model or library file: fixed six decimals, no negative zero.
std::string number(double value);

} // namespace resgen
