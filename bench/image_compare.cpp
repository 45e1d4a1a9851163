// Compares the pictures in two folders pixel by pixel, run by hand:
//   image-compare <before dir> <after dir> [<diff dir>]
// For each PNG in the first folder: how many pixels differ in any channel, by how much at
// most, and where. With a diff folder, each picture that differs is written there greyed,
// its differing pixels in red. Exits with 1 when a picture differs or is missing.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

namespace fs = std::filesystem;

namespace {

struct Difference {
    int pixels = 0, largest = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    std::vector<std::pair<int, int>> first; // a few of them, to say where
};

Difference compare(const QImage& a, const QImage& b, QImage* marked) {
    Difference d;
    d.x0 = a.width(), d.y0 = a.height();
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int diff = std::max(
                {std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                 std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            if (marked) {
                const int grey = qGray(pb[x]) / 3;
                marked->setPixel(x, y, diff ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
            }
            if (!diff)
                continue;
            ++d.pixels;
            d.largest = std::max(d.largest, diff);
            d.x0 = std::min(d.x0, x), d.y0 = std::min(d.y0, y);
            d.x1 = std::max(d.x1, x), d.y1 = std::max(d.y1, y);
            if (d.first.size() < 4)
                d.first.push_back({x, y});
        }
    }
    return d;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <before dir> <after dir> [<diff dir>]\n", argv[0]);
        return 2;
    }
    const fs::path before = argv[1], after = argv[2];
    const fs::path diffs = argc > 3 ? fs::path(argv[3]) : fs::path();
    if (!diffs.empty())
        fs::create_directories(diffs);

    std::vector<fs::path> names;
    for (const auto& entry : fs::directory_iterator(before))
        if (entry.path().extension() == ".png")
            names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());

    int differing = 0;
    for (const fs::path& name : names) {
        const QImage a = QImage(QString::fromStdString((before / name).string()))
                             .convertToFormat(QImage::Format_ARGB32);
        const QImage b = QImage(QString::fromStdString((after / name).string()))
                             .convertToFormat(QImage::Format_ARGB32);
        if (a.isNull() || b.isNull() || a.size() != b.size()) {
            std::printf("%-28s missing or of another size\n", name.c_str());
            ++differing;
            continue;
        }
        QImage marked(a.size(), QImage::Format_RGB32);
        const Difference d = compare(a, b, diffs.empty() ? nullptr : &marked);
        if (d.pixels == 0) {
            std::printf("%-28s %dx%d identical\n", name.c_str(), a.width(), a.height());
            continue;
        }
        ++differing;
        std::printf("%-28s %d pixels differ, by at most %d, within x %d-%d, y %d-%d (from the "
                    "top); first at",
                    name.c_str(), d.pixels, d.largest, d.x0, d.x1, d.y0, d.y1);
        for (auto [x, y] : d.first)
            std::printf(" (%d, %d)", x, y);
        std::printf("\n");
        if (!diffs.empty())
            marked.save(QString::fromStdString((diffs / name).string()));
    }
    std::printf("%zu pictures, %d differ\n", names.size(), differing);
    return differing ? 1 : 0;
}
