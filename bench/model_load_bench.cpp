#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "model/OBJModel.h"

namespace {

// A 50 x 30 grid of quads, each cut in two: 1581 positions and 3000 faces.
struct GridModel {
    std::string folder, path;
    GridModel();
    ~GridModel() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

GridModel::GridModel() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tiltwell-bench-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    path = folder + "/grid.obj";
    std::ofstream out(path, std::ios::binary);
    const int columns = 50, rows = 30;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            out << "v " << c * 0.1 << " 0 " << r * 0.1 << "\r\n";
    out << "vt 0 0\r\nvn 0 1 0\r\n";
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            int a = r * (columns + 1) + c + 1, b = a + 1, d = a + columns + 1, e = d + 1;
            out << "f " << a << "/1/1 " << d << "/1/1 " << b << "/1/1\r\n";
            out << "f " << b << "/1/1 " << d << "/1/1 " << e << "/1/1\r\n";
        }
}

void BM_LoadModelWithNeighbours(benchmark::State& state) {
    static const GridModel grid;
    // The counts line goes to the log on every load; keep it out of the figures.
    std::FILE* quiet = std::freopen("/dev/null", "w", stderr);
    int faces = 0;
    for (auto _ : state) {
        auto model = std::make_unique<OBJModel>();
        model->initWithFile(grid.path);
        faces = model->faceCount;
        benchmark::DoNotOptimize(model->faces[0].neighbours[0]);
    }
    (void)quiet;
    state.counters["faces"] = faces;
}
BENCHMARK(BM_LoadModelWithNeighbours)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
