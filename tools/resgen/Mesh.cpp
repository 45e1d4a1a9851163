/*
 * Gathers triangles over pooled vertex data and prints them as OBJ text. Positions, normals and
 * texture coordinates are looked up by rounded key and answered with a zero-based index, which
 * triangle stores per corner. The lists only grow at the end, so an index handed out stays valid
 * until objText writes them in that order.
 */
#include "Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace resgen {

Vec3 normalized(Vec3 v) {
    const double length = std::sqrt(dot(v, v));
    // A zero vector comes back unchanged, which avoids dividing by zero.
    return length > 0 ? v * (1.0 / length) : v;
}

namespace {

// Items that print alike in the file are one item, so pool on the printed precision.
long long key(double value) {
    return std::llround(value * 1e6);
}

} // namespace

std::string number(double value) {
    // A value such as -0.0000001 would otherwise print as "-0.000000".
    if (key(value) == 0)
        value = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

int Mesh::pooled(std::map<std::array<long long, 3>, int>& pool, std::vector<Vec3>& items, Vec3 v) {
    const std::array<long long, 3> k{key(v.x), key(v.y), key(v.z)};
    // The size before the push is the index the new item will have. For a known key nothing is
    // added, and the value stored first stands for both.
    auto [it, added] = pool.try_emplace(k, static_cast<int>(items.size()));
    if (added)
        items.push_back(v);
    return it->second;
}

int Mesh::position(Vec3 p) {
    return pooled(positionPool_, positions_, p);
}
int Mesh::normal(Vec3 n) {
    return pooled(normalPool_, normals_, normalized(n));
}
int Mesh::texcoord(double u, double v) {
    // The third component is filler so that texture coordinates can use the same pool code;
    // objText leaves it out.
    return pooled(texcoordPool_, texcoords_, {u, v, 0});
}

void Mesh::triangle(const std::string& material, Corner a, Corner b, Corner c) {
    auto found = std::find(materials_.begin(), materials_.end(), material);
    // insert may move the vector's storage, so the iterator has to be taken from its result.
    if (found == materials_.end())
        found = materials_.insert(materials_.end(), material);
    faces_.push_back({static_cast<int>(found - materials_.begin()), {a, b, c}});
}

std::string Mesh::objText(const std::string& header, const std::string& library) const {
    std::string out = "# " + header + "\r\n";
    out += "mtllib " + library + "\r\n";
    for (const Vec3& p : positions_)
        out += "v " + number(p.x) + " " + number(p.y) + " " + number(p.z) + "\r\n";
    for (const Vec3& t : texcoords_)
        out += "vt " + number(t.x) + " " + number(t.y) + "\r\n";
    for (const Vec3& n : normals_)
        out += "vn " + number(n.x) + " " + number(n.y) + " " + number(n.z) + "\r\n";
    for (int m = 0; m < static_cast<int>(materials_.size()); ++m) {
        out += "usemtl " + materials_[m] + "\r\n";
        for (const Face& f : faces_) {
            if (f.material != m)
                continue;
            // OBJ counts from 1 and wants position, texture coordinate and normal in this order.
            out += "f";
            for (const Corner& c : f.corners)
                out += " " + std::to_string(c.position + 1) + "/" + std::to_string(c.texcoord + 1) +
                       "/" + std::to_string(c.normal + 1);
            out += "\r\n";
        }
    }
    return out;
}

} // namespace resgen
