/*
 * Times OBJModel::initWithFile on two generated meshes of 3000 faces each, an open regular grid
 * and a closed shuffled sphere. Each mesh is built in memory and written once to a temporary
 * folder while the globals are initialised, and every iteration reads that file again. The folders
 * go when the globals are destroyed. After the timing, the last model loaded supplies the face and
 * open edge counts.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "model/OBJModel.h"

namespace {

struct Point {
    double x, y, z;
};
using Corners = std::array<int, 3>;

struct Mesh {
    std::vector<Point> positions;
    std::vector<Corners> faces; // 0-based
};

// A mesh written to a model file in a folder of its own.
struct ModelFile {
    // The folder is owned: the destructor removes it, so a copy of this object would take the file
    // away from the original.
    std::string folder, path;
    ModelFile(const Mesh& mesh, const char* lineEnd);
    ~ModelFile() {
        // With an error code, a failed removal cannot throw out of the destructor.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

ModelFile::ModelFile(const Mesh& mesh, const char* lineEnd) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tiltwell-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern must be writable.
    folder = mkdtemp(pattern.data());
    path = folder + "/model.obj";
    // Binary mode keeps the line ends exactly as the caller gave them.
    std::ofstream out(path, std::ios::binary);
    for (const Point& p : mesh.positions)
        out << "v " << p.x << " " << p.y << " " << p.z << lineEnd;
    out << "vt 0 0" << lineEnd << "vn 0 1 0" << lineEnd;
    for (const Corners& f : mesh.faces)
        out << "f " << f[0] + 1 << "/1/1 " << f[1] + 1 << "/1/1 " << f[2] + 1 << "/1/1" << lineEnd;
}

// A 50 x 30 grid of quads, each cut in two: 1581 positions and 3000 faces.
Mesh grid() {
    Mesh mesh;
    const int columns = 50, rows = 30;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            mesh.positions.push_back({c * 0.1, 0, r * 0.1});
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // For r = 1, c = 2 this gives a = 53, b = 54, d = 104, e = 105; the two triangles
            // share the edge b-d.
            int a = r * (columns + 1) + c, b = a + 1, d = a + columns + 1, e = d + 1;
            mesh.faces.push_back({a, d, b});
            mesh.faces.push_back({b, d, e});
        }
    return mesh;
}

// A closed, irregular sphere of 3000 faces and 1502 positions: an octahedron cut
// four times into four (2048 faces), then random faces split at their centre until
// there are 3000, the radius jittered, positions and faces in shuffled order.
Mesh jitteredSphere() {
    Mesh mesh{
        {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
    auto middle = [&](int a, int b) {
        const Point &p = mesh.positions[a], &q = mesh.positions[b];
        // The new point is worked out before the vector can grow, so p and q are still valid when
        // read.
        mesh.positions.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2});
        return int(mesh.positions.size()) - 1;
    };
    for (int round = 0; round < 4; ++round) {
        std::map<std::pair<int, int>, int> middles;
        auto between = [&](int a, int b) {
            // Two faces run along a shared edge in opposite directions; the sorted key gives both
            // the same middle, which keeps the mesh closed.
            auto key = std::minmax(a, b);
            auto found = middles.find(key);
            return found != middles.end() ? found->second : middles[key] = middle(a, b);
        };
        std::vector<Corners> cut;
        for (const Corners& f : mesh.faces) {
            int ab = between(f[0], f[1]), bc = between(f[1], f[2]), ca = between(f[2], f[0]);
            cut.insert(cut.end(), {{f[0], ab, ca}, {ab, f[1], bc}, {ca, bc, f[2]}, {ab, bc, ca}});
        }
        mesh.faces = std::move(cut);
    }
    std::mt19937 random(3000);
    // Each split adds two faces and one position, so 476 splits lead from 2048 faces and 1026
    // positions to 3000 and 1502.
    while (mesh.faces.size() < 3000) {
        size_t n = std::uniform_int_distribution<size_t>(0, mesh.faces.size() - 1)(random);
        Corners f = mesh.faces[n];
        const Point &a = mesh.positions[f[0]], &b = mesh.positions[f[1]], &c = mesh.positions[f[2]];
        mesh.positions.push_back(
            {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3});
        int centre = int(mesh.positions.size()) - 1;
        mesh.faces[n] = {f[0], f[1], centre};
        mesh.faces.push_back({f[1], f[2], centre});
        mesh.faces.push_back({f[2], f[0], centre});
    }
    std::uniform_real_distribution<double> radius(0.9, 1.1);
    for (Point& p : mesh.positions) {
        double scale = radius(random) / std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        p = {p.x * scale, p.y * scale, p.z * scale};
    }
    std::vector<int> order(mesh.positions.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    std::vector<Point> shuffled(mesh.positions.size());
    // order[i] is the new place of position i, so the same table renumbers the face corners below.
    for (size_t i = 0; i < order.size(); ++i)
        shuffled[order[i]] = mesh.positions[i];
    mesh.positions = std::move(shuffled);
    for (Corners& f : mesh.faces)
        for (int& k : f)
            k = order[k];
    std::shuffle(mesh.faces.begin(), mesh.faces.end(), random);
    return mesh;
}

void BM_LoadModelWithNeighbours(benchmark::State& state, const ModelFile* file) {
    // The counts line goes to the log on every load; keep it out of the figures.
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    // Declared outside the loop so that the last model is left for the counts.
    auto model = std::make_unique<OBJModel>();
    for (auto _ : state) {
        model = std::make_unique<OBJModel>();
        model->initWithFile(file->path);
        benchmark::DoNotOptimize(model->faces[0].neighbours[0]);
    }
    (void)quiet;
    // An entry of -1 is counted as an open edge. The grid's border has 2 * (50 + 30) = 160 edges,
    // the sphere's none.
    int open = 0;
    for (int n = 0; n < model->faceCount; ++n)
        open += int(std::count(model->faces[n].neighbours, model->faces[n].neighbours + 3, -1));
    state.counters["faces"] = model->faceCount;
    state.counters["open edges"] = open;
}

// The benchmarks registered below keep pointers to these files, so both must live until the runs
// end.
const ModelFile gridFile(grid(), "\r\n");
const ModelFile sphereFile(jitteredSphere(), "\n");
BENCHMARK_CAPTURE(BM_LoadModelWithNeighbours, grid, &gridFile)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadModelWithNeighbours, jittered_sphere, &sphereFile)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
