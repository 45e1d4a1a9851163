// Starts the real game under X servers of its own and judges what it shows: the maze with
// its textures, the mirror ball wearing the reflection, and darker shadow regions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[3 * (size_t(y) * width + x)]; }
    int luminance(int x, int y) const {
        const unsigned char* p = at(x, y);
        return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
    }
};

Image readPPM(const fs::path& path) {
    Image image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0)
        return Image{};
    image.rgb.resize(size_t(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    return in ? image : Image{};
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Colours, at four bits a channel, that cover at least a few pixels of the image.
int colourVariety(const Image& image) {
    std::map<int, int> counts;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* p = image.at(x, y);
            ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
        }
    return int(
        std::count_if(counts.begin(), counts.end(), [](const auto& c) { return c.second >= 5; }));
}

double litFraction(const Image& image) {
    int lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            lit += image.luminance(x, y) > 16;
    return double(lit) / (image.width * image.height);
}

// Where a world point lands in a 640 by 480 view (rows from the top) seen as the game sees
// it with gravity straight down: from (0.5, -10, 10) toward the origin, 60 degrees high.
void project(const double p[3], int width, int height, double& column, double& row) {
    const double eye[3] = {0.5, -10, 10};
    double f[3] = {-eye[0], -eye[1], -eye[2]};
    const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& c : f)
        c /= fl;
    double s[3] = {f[1], -f[0], 0}; // f x (0, 0, 1)
    const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1]);
    for (double& c : s)
        c /= sl;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                         s[0] * f[1] - s[1] * f[0]};
    const double d[3] = {p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
    const double x = s[0] * d[0] + s[1] * d[1] + s[2] * d[2];
    const double y = u[0] * d[0] + u[1] * d[1] + u[2] * d[2];
    const double z = f[0] * d[0] + f[1] * d[1] + f[2] * d[2];
    const double focal = 1 / std::tan(M_PI / 6);
    column = (1 + focal * x / z * height / width) * width / 2;
    row = (1 - focal * y / z) * height / 2;
}

// The interface file decides which check boxes start on; the game reads them every frame.
void setCheckBox(std::string& ui, const std::string& name, bool on) {
    const size_t widget = ui.find("name=\"" + name + "\"");
    ASSERT_NE(widget, std::string::npos) << name;
    const size_t end = ui.find("</widget>", widget);
    const size_t checked = ui.find("<property name=\"checked\">", widget);
    const std::string value = std::string("<bool>") + (on ? "true" : "false") + "</bool>";
    if (checked != std::string::npos && checked < end) {
        const size_t open = ui.find("<bool>", checked);
        const size_t close = ui.find("</bool>", open) + 7;
        ui.replace(open, close - open, value);
    } else {
        const size_t tagEnd = ui.find('>', widget) + 1;
        ui.insert(tagEnd, "<property name=\"checked\">" + value + "</property>");
    }
}

struct GameRun {
    Image primary, surface;
    std::string log;
};

class FrameEndToEnd : public testing::Test {
  protected:
    static inline fs::path work;
    static inline std::map<std::string, GameRun> runs;

    static void SetUpTestSuite() {
        work = fs::temp_directory_path() / ("frame_e2e_" + std::to_string(getpid()));
        fs::create_directories(work);
    }
    static void TearDownTestSuite() {
        if (!getenv("TILTWELL_KEEP_SCREENSHOTS"))
            fs::remove_all(work);
    }

    // One run of the game from a copy of the bundle whose interface file starts the
    // reflection and shadow check boxes as asked.
    static const GameRun& run(bool reflection, bool shadows) {
        const std::string name = std::string(reflection ? "reflect" : "noreflect") + "-" +
                                 (shadows ? "shadows" : "noshadows");
        if (auto found = runs.find(name); found != runs.end())
            return found->second;

        const fs::path bundle = work / name;
        fs::create_directories(bundle);
        fs::copy(fs::path(TILTWELL_BUNDLE_DIR) / "Tiltwell", bundle / "Tiltwell");
        fs::copy(fs::path(TILTWELL_BUNDLE_DIR) / "Resources", bundle / "Resources",
                 fs::copy_options::recursive);
        const fs::path uiPath = bundle / "Resources" / "Tiltwell.ui";
        std::string ui = readText(uiPath);
        setCheckBox(ui, "reflectCheck", reflection);
        setCheckBox(ui, "shadowCheck", shadows);
        setCheckBox(ui, "amsCheck", false);
        std::ofstream(uiPath) << ui;

        const fs::path out = work / name;
        const std::string command =
            "timeout 90 '" + std::string(TILTWELL_SOURCE_DIR) + "/tests/support/with-xvfb' '" +
            std::string(TILTWELL_SOURCE_DIR) + "/tests/frame_e2e_session.sh' '" + bundle.string() +
            "' '" + (out / "shot").string() + "' Tiltwell 'Tiltwell Reflection'";
        const int status = std::system(command.c_str());
        GameRun& result = runs[name];
        result.log = readText(out / "shot.log");
        EXPECT_EQ(status, 0) << command << "\n" << result.log;
        result.primary = readPPM(out / "shot-primary.ppm");
        result.surface = readPPM(out / "shot-surface.ppm");
        return result;
    }
};

TEST_F(FrameEndToEnd, ShowsTheTexturedMazeAndItsReflection) {
    const GameRun& game = run(true, true);
    ASSERT_GT(game.primary.width, 0) << game.log;
    ASSERT_GT(game.surface.width, 0) << game.log;
    EXPECT_GT(litFraction(game.primary), 0.2) << "the board fills much of the view";
    EXPECT_GT(colourVariety(game.primary), 30) << "textures give the board many colours";
    EXPECT_GT(litFraction(game.surface), 0.2) << "the ball sees the maze around it";
    EXPECT_GT(colourVariety(game.surface), 20);
    EXPECT_EQ(game.log.find("OpenGL Error"), std::string::npos) << game.log;
}

// The reflection changes only the ball, so the pixels that differ are the ball's.
TEST_F(FrameEndToEnd, BallWearsTheReflectionAtItsStart) {
    const GameRun& on = run(true, true);
    const GameRun& off = run(false, true);
    ASSERT_GT(on.primary.width, 0);
    ASSERT_EQ(on.primary.width, off.primary.width);
    ASSERT_EQ(on.primary.height, off.primary.height);
    int count = 0;
    double sx = 0, sy = 0;
    for (int y = 0; y < on.primary.height; ++y)
        for (int x = 0; x < on.primary.width; ++x)
            if (std::abs(on.primary.luminance(x, y) - off.primary.luminance(x, y)) > 24) {
                ++count;
                sx += x;
                sy += y;
            }
    ASSERT_GT(count, 30) << "the ball looks the same with and without its reflection";
    // A ball of radius 0.4 about 14 units away covers a few hundred pixels.
    EXPECT_LT(count, 1000) << "more than the ball changed";
    const double cx = sx / count, cy = sy / count;
    // Dropped at (-4, 4, 2), it comes to rest on the floor below.
    const double start[3] = {-4, 4, 0.4};
    double column, row;
    project(start, on.primary.width, on.primary.height, column, row);
    std::printf("ball: %d pixels differ, centred at (%.1f, %.1f); start seen at (%.1f, %.1f)\n",
                count, cx, cy, column, row);
    EXPECT_NEAR(cx, column, 12);
    EXPECT_NEAR(cy, row, 12);
}

TEST_F(FrameEndToEnd, ShadowsDarkenRegionsOfTheBoard) {
    const GameRun& with = run(true, true);
    const GameRun& without = run(true, false);
    ASSERT_GT(with.primary.width, 0);
    ASSERT_EQ(with.primary.width, without.primary.width);
    ASSERT_EQ(with.primary.height, without.primary.height);
    int darker = 0, lighter = 0;
    for (int y = 0; y < with.primary.height; ++y)
        for (int x = 0; x < with.primary.width; ++x) {
            const int a = with.primary.luminance(x, y), b = without.primary.luminance(x, y);
            darker += a * 100 < b * 85;
            lighter += b * 100 < a * 85;
        }
    const int pixels = with.primary.width * with.primary.height;
    std::printf("shadows: %d pixels darker, %d lighter of %d\n", darker, lighter, pixels);
    EXPECT_GT(darker, pixels / 100);
    EXPECT_LT(lighter, pixels / 200);
}

} // namespace
