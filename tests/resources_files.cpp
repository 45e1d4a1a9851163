/*
 * Parses OBJ and MTL text strictly into plain structures and samples the height of the parsed
 * faces on a square grid. Both readers load the whole file, split it with crlfLines and treat each
 * line by its keyword, adding a message to the problems list and going on, so one read can report
 * several faults. Face indices are checked last, when the vertex lists are complete. HeightMap
 * uses those indices unchecked, so build it only from an ObjFile whose problems list is empty.
 */
#include "resources_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace resources_test {

std::string resourcesDir() {
    return TILTWELL_RESOURCES_DIR;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps every CR, which crlfLines has to see. A file that won't open gives the
    // same empty string as an empty one.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> crlfLines(const std::string& text, std::vector<std::string>& problems) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Text ending in CR LF adds no empty line at the end, and empty text gives no lines and no
    // problem.
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        // A lone CR or LF does not split: "a\nb" before a CR LF stays one line with one problem,
        // so later line numbers count CR LF ends only.
        if (line.find_first_of("\r\n") != std::string::npos)
            problems.push_back("bare line end in line " + std::to_string(lines.size() + 1));
        if (end == std::string::npos) {
            problems.push_back("last line has no CR LF");
            lines.push_back(line);
            break;
        }
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

namespace {

// The text after a keyword and its blank; empty when there is none.
std::string nameAfter(const std::string& line, const std::string& key) {
    // Counts from the start of the line, so the keyword must stand in column 0: "usemtl wall"
    // gives "wall". Further blanks stay in the name.
    return line.size() > key.size() + 1 ? line.substr(key.size() + 1) : std::string();
}

// Succeeds only with exactly count numbers: for a count of 3, both "1 2" and "1 2 3 4" fail.
bool readNumbers(std::istringstream& in, double* out, int count) {
    for (int i = 0; i < count; ++i)
        if (!(in >> out[i]))
            return false;
    std::string rest;
    return !(in >> rest);
}

// Takes only the full form: "5/2/7" passes, while "5//7", "5/2" and "5/2/7/1" fail.
bool readCorner(const std::string& word, int out[3]) {
    char slash1 = 0, slash2 = 0;
    std::istringstream in(word);
    if (!(in >> out[0] >> slash1 >> out[1] >> slash2 >> out[2]) || slash1 != '/' || slash2 != '/')
        return false;
    std::string rest;
    return !(in >> rest);
}

} // namespace

ObjFile readObj(const std::string& path) {
    ObjFile obj;
    const std::string text = readFile(path);
    // No return is needed here, since empty text yields no lines and the loop below is skipped.
    if (text.empty())
        obj.problems.push_back("cannot read " + path);
    std::string material;
    int number = 0;
    for (const std::string& line : crlfLines(text, obj.problems)) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (line.empty() || line[0] == '#')
            continue;
        // Tested on the raw line because extracting the key has already skipped any leading
        // blanks.
        if (line[0] == ' ' || line[0] == '\t') {
            obj.problems.push_back(where + "indented");
        } else if (key == "mtllib" || key == "usemtl") {
            const std::string name = nameAfter(line, key);
            if (name.empty() || name.find(' ') != std::string::npos)
                obj.problems.push_back(where + "bad name");
            if (key == "mtllib") {
                obj.libraries.push_back(name);
            } else {
                if (obj.libraries.empty())
                    obj.problems.push_back(where + "usemtl before mtllib");
                material = name;
                obj.materialOrder.push_back(name);
            }
        } else if (key == "v" || key == "vn") {
            double p[3];
            if (!readNumbers(in, p, 3))
                obj.problems.push_back(where + "bad numbers");
            (key == "v" ? obj.positions : obj.normals).push_back({p[0], p[1], p[2]});
        } else if (key == "vt") {
            double t[2];
            if (!readNumbers(in, t, 2))
                obj.problems.push_back(where + "bad numbers");
            obj.texcoords.push_back({t[0], t[1]});
        } else if (key == "f") {
            if (material.empty())
                obj.problems.push_back(where + "face before usemtl");
            // The face takes the material of the latest usemtl line.
            ObjFace face{{}, {}, {}, material};
            std::string word;
            int k = 0;
            while (in >> word) {
                int c[3];
                // The count is tested first, so a fourth corner never writes past the
                // three-element arrays.
                if (k >= 3 || !readCorner(word, c)) {
                    obj.problems.push_back(where + "not three full corners");
                    break;
                }
                // OBJ counts from 1, so "5/2/7" is stored as 4, 1, 6. An index of 0 or below turns
                // negative and is caught by the range check at the end.
                face.v[k] = c[0] - 1;
                face.t[k] = c[1] - 1;
                face.n[k] = c[2] - 1;
                ++k;
            }
            // Catches a face with too few words, where the loop above ends without a complaint.
            if (k != 3)
                obj.problems.push_back(where + "not three full corners");
            obj.faces.push_back(face);
        } else {
            obj.problems.push_back(where + "unexpected statement " + key);
        }
    }
    // Runs after the whole file is read because a face may come before the vertices it names. The
    // first bad index ends the check with a single message.
    for (const ObjFace& f : obj.faces)
        for (int k = 0; k < 3; ++k)
            if (f.v[k] < 0 || f.v[k] >= static_cast<int>(obj.positions.size()) || f.t[k] < 0 ||
                f.t[k] >= static_cast<int>(obj.texcoords.size()) || f.n[k] < 0 ||
                f.n[k] >= static_cast<int>(obj.normals.size())) {
                obj.problems.push_back("face index out of range");
                return obj;
            }
    return obj;
}

MtlFile readMtl(const std::string& path) {
    MtlFile mtl;
    const std::string text = readFile(path);
    if (text.empty())
        mtl.problems.push_back("cannot read " + path);
    int number = 0;
    for (const std::string& line : crlfLines(text, mtl.problems)) {
        ++number;
        const std::string where = "line " + std::to_string(number) + ": ";
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (line.empty() || line[0] == '#')
            continue;
        if (key == "newmtl") {
            mtl.materials.push_back({nameAfter(line, key), {}, {}});
            continue;
        }
        // Keeps back() below from being called on an empty list.
        if (mtl.materials.empty()) {
            mtl.problems.push_back(where + "statement before newmtl");
            continue;
        }
        MtlMaterial& m = mtl.materials.back();
        double values[3];
        // All three colours must be well formed, but only Kd is kept.
        if (key == "Kd" || key == "Ka" || key == "Ks") {
            if (!readNumbers(in, values, 3))
                mtl.problems.push_back(where + "bad colour");
            if (key == "Kd")
                m.diffuse = {values[0], values[1], values[2]};
        } else if (key == "Ns" || key == "illum") {
            if (!readNumbers(in, values, 1))
                mtl.problems.push_back(where + "bad number");
        } else if (key == "map_Kd") {
            m.image = nameAfter(line, key);
        } else {
            mtl.problems.push_back(where + "unexpected statement " + key);
        }
    }
    return mtl;
}

Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
// Right-handed: x cross y gives z, so the cross product of two edges from a face's first corner
// points to the side from which its corners run counter-clockwise.
Point cross(Point a, Point b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Both axes share lo and hi. Grid points include both ends: -8 to 8 in steps of 0.05 gives 320 + 1
// = 321 a side, with lround absorbing division error. Minus infinity marks a point no face has
// covered.
HeightMap::HeightMap(const ObjFile& obj, double lo, double hi, double step)
    : lo_(lo), hi_(hi), step_(step), n_(static_cast<int>(std::lround((hi - lo) / step)) + 1),
      top_(static_cast<size_t>(n_) * n_, -std::numeric_limits<double>::infinity()) {
    for (const ObjFace& f : obj.faces) {
        const Point a = obj.positions[f.v[0]], b = obj.positions[f.v[1]], c = obj.positions[f.v[2]];
        // Twice the signed area of the face seen from above. The weights below divide by it, so
        // the sign cancels and faces wound either way count.
        const double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::abs(area) < 1e-12)
            continue; // upright faces cover no point from above
        // The index box is rounded outward, then clipped to the grid; a face wholly outside leaves
        // an empty range.
        const int i0 =
            std::max(0, static_cast<int>(std::floor((std::min({a.x, b.x, c.x}) - lo) / step)));
        const int i1 =
            std::min(n_ - 1, static_cast<int>(std::ceil((std::max({a.x, b.x, c.x}) - lo) / step)));
        const int j0 =
            std::max(0, static_cast<int>(std::floor((std::min({a.y, b.y, c.y}) - lo) / step)));
        const int j1 =
            std::min(n_ - 1, static_cast<int>(std::ceil((std::max({a.y, b.y, c.y}) - lo) / step)));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double x = lo + i * step, y = lo + j * step;
                // Barycentric weights: for corners (0,0), (1,0), (0,1) and the point (0.25, 0.25)
                // they are 0.5, 0.25 and 0.25. A negative weight means the point is outside.
                const double wa = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / area;
                const double wb = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / area;
                const double wc = 1 - wa - wb;
                // The small tolerance keeps a point on an edge shared by two faces from being
                // missed by both through rounding.
                if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9)
                    continue;
                double& t = top_[static_cast<size_t>(j) * n_ + i];
                // Keeps the highest face whatever the order of the faces; any real height beats
                // minus infinity.
                t = std::max(t, wa * a.z + wb * b.z + wc * c.z);
            }
    }
}

// Picks the nearest grid point, without interpolation. With lo = -8 and step 0.05, (-4, 4) gives i
// = 80, j = 240 and so 240 * 321 + 80 = 77120.
int HeightMap::index(double x, double y) const {
    const int i = static_cast<int>(std::lround((x - lo_) / step_));
    const int j = static_cast<int>(std::lround((y - lo_) / step_));
    if (i < 0 || j < 0 || i >= n_ || j >= n_)
        return -1;
    return j * n_ + i;
}

bool HeightMap::covered(double x, double y) const {
    const int i = index(x, y);
    return i >= 0 && std::isfinite(top_[i]);
}

// Off the grid and over a hole give the same minus infinity.
double HeightMap::top(double x, double y) const {
    const int i = index(x, y);
    return i < 0 ? -std::numeric_limits<double>::infinity() : top_[i];
}

} // namespace resources_test
