#pragma once

// A small reader of the committed OBJ and MTL files, independent of the game's own, that
// also notes every way a file strays from what the game's reader expects.

#include <array>
#include <map>
#include <string>
#include <vector>

namespace resources_test {

struct Point {
    double x = 0, y = 0, z = 0;
};

struct ObjFace {
    std::array<int, 3> v, t, n; // 0-based
    std::string material;
};

struct ObjFile {
    std::vector<Point> positions, normals;
    std::vector<std::array<double, 2>> texcoords;
    std::vector<ObjFace> faces;
    std::vector<std::string> libraries;
    std::vector<std::string> materialOrder; // names of the "usemtl" lines, in order
    std::vector<std::string> problems;
};

struct MtlMaterial {
    std::string name;
    std::array<double, 3> diffuse{};
    std::string image;
};

struct MtlFile {
    std::vector<MtlMaterial> materials;
    std::vector<std::string> problems;
};

std::string resourcesDir();
std::string readFile(const std::string& path);

// Splits on CR LF; a bare CR or LF, or a missing end on the last line, is a problem.
std::vector<std::string> crlfLines(const std::string& text, std::vector<std::string>& problems);

ObjFile readObj(const std::string& path);
MtlFile readMtl(const std::string& path);

Point operator-(Point a, Point b);
Point cross(Point a, Point b);
double dot(Point a, Point b);

// The highest surface over each point of a grid on the xy plane, or none where a vertical
// line meets no face at all.
class HeightMap {
  public:
    HeightMap(const ObjFile& obj, double lo, double hi, double step);
    // false where nothing lies under the point (a hole, or off the board)
    bool covered(double x, double y) const;
    double top(double x, double y) const;
    double lo() const { return lo_; }
    double hi() const { return hi_; }

  private:
    int index(double x, double y) const;
    double lo_, hi_, step_;
    int n_;
    std::vector<double> top_;
};

} // namespace resources_test
