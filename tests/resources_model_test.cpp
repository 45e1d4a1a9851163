// The committed maze and shadow-ball models hold what the game's reader, its edge
// neighbours and its shadow silhouettes rely on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <queue>
#include <set>

#include "resources_files.h"

using namespace resources_test;

namespace {

std::string at(const std::string& name) {
    return resourcesDir() + "/" + name;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size() && i < 10; ++i)
        out += items[i] + "; ";
    return out;
}

// Faces that share a position index belong to one solid.
std::vector<std::vector<int>> solids(const ObjFile& obj) {
    std::vector<int> parent(obj.positions.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const ObjFace& f : obj.faces) {
        parent[find(f.v[1])] = find(f.v[0]);
        parent[find(f.v[2])] = find(f.v[0]);
    }
    std::map<int, std::vector<int>> groups;
    for (int i = 0; i < static_cast<int>(obj.faces.size()); ++i)
        groups[find(obj.faces[i].v[0])].push_back(i);
    std::vector<std::vector<int>> out;
    for (auto& [root, faces] : groups)
        out.push_back(faces);
    return out;
}

// Every edge runs once each way: each edge has exactly two faces, wound consistently.
// A solid standing on the floor (lowest point at z = 0) may be open along its foot there.
std::vector<std::string> edgeFaults(const ObjFile& obj, const std::vector<int>& faces) {
    std::map<std::pair<int, int>, int> directed;
    double lowest = 1e9;
    for (int i : faces)
        for (int k = 0; k < 3; ++k) {
            ++directed[{obj.faces[i].v[k], obj.faces[i].v[(k + 1) % 3]}];
            lowest = std::min(lowest, obj.positions[obj.faces[i].v[k]].z);
        }
    auto onFloor = [&](int v) { return lowest == 0 && obj.positions[v].z == 0; };
    std::vector<std::string> faults;
    for (auto [edge, count] : directed) {
        auto back = directed.find({edge.second, edge.first});
        const bool open = back == directed.end();
        if (count == 1 && open && onFloor(edge.first) && onFloor(edge.second))
            continue;
        if (count != 1 || open || back->second != 1)
            faults.push_back("edge " + std::to_string(edge.first + 1) + "-" +
                             std::to_string(edge.second + 1));
    }
    return faults;
}

Point faceNormal(const ObjFile& obj, const ObjFace& f) {
    const Point p0 = obj.positions[f.v[0]];
    return cross(obj.positions[f.v[1]] - p0, obj.positions[f.v[2]] - p0);
}

// Positive when the faces are wound counter-clockwise seen from outside. Exact also for
// a solid open along z = 0: faces in that plane would add nothing about the origin.
double signedVolume(const ObjFile& obj, const std::vector<int>& faces) {
    double volume = 0;
    for (int i : faces) {
        const ObjFace& f = obj.faces[i];
        volume +=
            dot(obj.positions[f.v[0]], cross(obj.positions[f.v[1]], obj.positions[f.v[2]])) / 6;
    }
    return volume;
}

class ModelFile : public testing::TestWithParam<const char*> {};

TEST_P(ModelFile, IsWhatTheReaderExpects) {
    const ObjFile obj = readObj(at(GetParam()));
    EXPECT_TRUE(obj.problems.empty()) << joined(obj.problems);
    EXPECT_FALSE(obj.faces.empty());
    for (size_t count :
         {obj.positions.size(), obj.normals.size(), obj.texcoords.size(), obj.faces.size()})
        EXPECT_LE(count, 3000u);
    ASSERT_EQ(obj.libraries.size(), 1u);

    const MtlFile mtl = readMtl(at(obj.libraries[0]));
    EXPECT_TRUE(mtl.problems.empty()) << joined(mtl.problems);
    EXPECT_LE(mtl.materials.size(), 10u);
    std::set<std::string> defined;
    for (const MtlMaterial& m : mtl.materials)
        defined.insert(m.name);
    for (const std::string& name : obj.materialOrder)
        EXPECT_TRUE(defined.count(name)) << name;
    // One run per material: each name used once, and the faces come in that order.
    EXPECT_EQ(std::set<std::string>(obj.materialOrder.begin(), obj.materialOrder.end()).size(),
              obj.materialOrder.size());
    std::vector<std::string> runs;
    for (const ObjFace& f : obj.faces)
        if (runs.empty() || runs.back() != f.material)
            runs.push_back(f.material);
    EXPECT_EQ(runs, obj.materialOrder);

    for (const Point& n : obj.normals)
        EXPECT_NEAR(std::sqrt(dot(n, n)), 1.0, 1e-5);
    for (const ObjFace& f : obj.faces) {
        const Point n = faceNormal(obj, f);
        EXPECT_GT(dot(n, n), 1e-12) << "degenerate face";
        for (int k = 0; k < 3; ++k)
            EXPECT_GT(dot(obj.normals[f.n[k]], n), 0) << "corner normal turned away";
    }
    // Seen from the camera's 14.15 units in any direction, all stays within 30.
    for (const Point& p : obj.positions)
        EXPECT_LT(std::sqrt(dot(p, p)) + 14.151, 30.0);
}

TEST_P(ModelFile, EverySolidIsClosedAndWoundOutward) {
    const ObjFile obj = readObj(at(GetParam()));
    for (const std::vector<int>& solid : solids(obj)) {
        const std::vector<std::string> faults = edgeFaults(obj, solid);
        EXPECT_TRUE(faults.empty()) << faults.size() << " bad edges: " << joined(faults);
        EXPECT_GT(signedVolume(obj, solid), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Resources, ModelFile, testing::Values("puzzle2.obj", "sphere.obj"), [](const auto& info) {
        return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

TEST(ShadowBall, IsOneUnitSphereAboutTheOrigin) {
    const ObjFile obj = readObj(at("sphere.obj"));
    EXPECT_EQ(solids(obj).size(), 1u);
    EXPECT_GE(obj.faces.size(), 200u);
    EXPECT_LE(obj.faces.size(), 1000u);
    for (const Point& p : obj.positions)
        EXPECT_NEAR(std::sqrt(dot(p, p)), 1.0, 1e-5);
    for (const ObjFace& f : obj.faces) {
        const Point a = obj.positions[f.v[0]], b = obj.positions[f.v[1]], c = obj.positions[f.v[2]];
        const Point centroid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
        EXPECT_GT(dot(faceNormal(obj, f), centroid), 0);
    }
}

class Board : public testing::Test {
  protected:
    static constexpr double radius = 0.4;
    static void SetUpTestSuite() {
        obj_ = new ObjFile(readObj(at("puzzle2.obj")));
        map_ = new HeightMap(*obj_, -8, 8, 0.05);
    }
    static void TearDownTestSuite() {
        delete map_;
        delete obj_;
    }

    // Points under a ball resting with its centre above (x, y).
    template <typename F> static bool underBall(double x, double y, double r, F test) {
        for (double dy = -r; dy <= r + 1e-9; dy += 0.05)
            for (double dx = -r; dx <= r + 1e-9; dx += 0.05)
                if (dx * dx + dy * dy <= r * r && !test(x + dx, y + dy))
                    return false;
        return true;
    }
    static bool onOpenFloor(double x, double y) {
        return underBall(x, y, radius + 0.02, [](double px, double py) {
            return map_->covered(px, py) && std::abs(map_->top(px, py)) < 1e-6;
        });
    }

    static ObjFile* obj_;
    static HeightMap* map_;
};

ObjFile* Board::obj_ = nullptr;
HeightMap* Board::map_ = nullptr;

TEST_F(Board, IsATenUnitFloorWithWallsThatStopTheBall) {
    double lo = 1e9, hi = -1e9, top = -1e9;
    for (const Point& p : obj_->positions) {
        lo = std::min({lo, p.x, p.y});
        hi = std::max({hi, p.x, p.y});
        top = std::max(top, p.z);
    }
    EXPECT_GE(hi - lo, 9.0);
    EXPECT_LE(hi - lo, 12.0);
    EXPECT_NEAR(lo + hi, 0, 0.5) << "centred on the origin";
    EXPECT_GE(top, 0.5);
    EXPECT_LE(top, 0.8);
}

// Faces in one plane along a wall meet edge to edge, and no face lies inside a wall:
// taken together by position, whatever solid they were written in, the wall faces
// close up as one surface (open at the foot). A seam between two boxes shows as edges
// without a partner (a corner in the middle of a face's edge) or used four times.
TEST_F(Board, WallsAreOneSeamlessSurface) {
    ObjFile byPosition = *obj_;
    std::map<std::array<long long, 3>, int> first;
    for (ObjFace& f : byPosition.faces)
        for (int& v : f.v) {
            const Point& p = byPosition.positions[v];
            v = first
                    .try_emplace(
                        {std::llround(p.x * 1e6), std::llround(p.y * 1e6), std::llround(p.z * 1e6)},
                        v)
                    .first->second;
        }
    std::vector<int> walls;
    for (int i = 0; i < static_cast<int>(byPosition.faces.size()); ++i)
        if (byPosition.faces[i].material == "wall")
            walls.push_back(i);
    ASSERT_FALSE(walls.empty());
    const std::vector<std::string> faults = edgeFaults(byPosition, walls);
    EXPECT_TRUE(faults.empty()) << faults.size() << " bad edges: " << joined(faults);
}

TEST_F(Board, TheStartIsOverOpenFloor) {
    // The ball drops from (-4, 4, 2): nothing above the floor under it on the way down.
    EXPECT_TRUE(onOpenFloor(-4, 4));
}

TEST_F(Board, AnOpenRouteLeadsFromTheStartToTheGoal) {
    double gx0 = 1e9, gy0 = 1e9, gx1 = -1e9, gy1 = -1e9;
    for (const ObjFace& f : obj_->faces)
        if (f.material == "goal")
            for (int v : f.v) {
                gx0 = std::min(gx0, obj_->positions[v].x);
                gx1 = std::max(gx1, obj_->positions[v].x);
                gy0 = std::min(gy0, obj_->positions[v].y);
                gy1 = std::max(gy1, obj_->positions[v].y);
            }
    ASSERT_LT(gx0, gx1) << "no goal tile";

    // Flood the positions where the ball's centre can be over open floor.
    constexpr double step = 0.1;
    const int n = static_cast<int>(std::lround((map_->hi() - map_->lo()) / step)) + 1;
    auto coord = [&](int i) { return map_->lo() + i * step; };
    std::vector<char> seen(n * n, 0);
    std::queue<std::pair<int, int>> queue;
    const int si = static_cast<int>(std::lround((-4 - map_->lo()) / step));
    const int sj = static_cast<int>(std::lround((4 - map_->lo()) / step));
    queue.push({si, sj});
    seen[sj * n + si] = 1;
    bool goal = false, brink = false;
    while (!queue.empty()) {
        auto [i, j] = queue.front();
        queue.pop();
        const double x = coord(i), y = coord(j);
        goal = goal || (x > gx0 && x < gx1 && y > gy0 && y < gy1);
        // A place from which a nudge sends the ball over an edge with nothing under it.
        brink = brink || !underBall(x, y, radius + 0.15,
                                    [](double px, double py) { return map_->covered(px, py); });
        for (auto [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int a = i + di, b = j + dj;
            if (a < 0 || b < 0 || a >= n || b >= n || seen[b * n + a] ||
                !onOpenFloor(coord(a), coord(b)))
                continue;
            seen[b * n + a] = 1;
            queue.push({a, b});
        }
    }
    EXPECT_TRUE(goal) << "the goal cannot be reached by a ball of radius 0.4";
    EXPECT_TRUE(brink) << "the ball can reach no hole or open edge";
}

TEST_F(Board, HasAHoleTheBallFallsThrough) {
    bool found = false;
    for (double y = -4.5; y <= 4.5 && !found; y += 0.1)
        for (double x = -4.5; x <= 4.5 && !found; x += 0.1)
            found = underBall(x, y, radius + 0.05,
                              [](double px, double py) { return !map_->covered(px, py); });
    EXPECT_TRUE(found);
}

TEST(BoardMaterials, ImagesSitBesideTheLibrary) {
    const MtlFile mtl = readMtl(at("puzzle2.mtl"));
    std::set<std::string> names;
    int textured = 0;
    for (const MtlMaterial& m : mtl.materials) {
        names.insert(m.name);
        if (!m.image.empty()) {
            ++textured;
            EXPECT_FALSE(readFile(at(m.image)).empty()) << m.image;
        }
        for (double c : m.diffuse)
            EXPECT_GT(c, 0.0) << m.name << " would be drawn black";
    }
    for (const char* name : {"floor", "wall", "goal"})
        EXPECT_TRUE(names.count(name)) << name;
    EXPECT_GE(textured, 2);
}

} // namespace
