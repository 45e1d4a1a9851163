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

struct Vec {
    double x, y, z;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
    double dot(Vec o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(Vec o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Vec unit() const { return *this * (1 / std::sqrt(dot(*this))); }
};

// The game's eye point with gravity straight down, and where its ball comes to rest.
const Vec kEye{0.5, -10, 10};
const Vec kBallAtRest{-4, 4, 0.4};

// A look-at from `eye` toward `centre` under a perspective `fovDegrees` high, as GLU makes
// it: where a world point lands in a view of that size, in pixels with rows from the top.
struct View {
    Vec eye, forward, side, up;
    double focal;
    int width, height;
    View(Vec eyeAt, Vec centre, double fovDegrees, int w, int h)
        : eye(eyeAt), forward((centre - eyeAt).unit()), side(forward.cross({0, 0, 1}).unit()),
          up(side.cross(forward)), focal(1 / std::tan(fovDegrees * M_PI / 360)), width(w),
          height(h) {}
    void project(Vec p, double& column, double& row) const {
        const Vec d = p - eye;
        const double z = forward.dot(d);
        column = (1 + focal * side.dot(d) / z * height / width) * width / 2;
        row = (1 - focal * up.dot(d) / z) * height / 2;
    }
};

// Where a world point lands in the game's view (rows from the top): from the eye point
// toward the origin, 60 degrees high.
void project(const double p[3], int width, int height, double& column, double& row) {
    View(kEye, {0, 0, 0}, 60, width, height).project({p[0], p[1], p[2]}, column, row);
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

// The game view's fixed size.
void setViewSize(std::string& ui, int width, int height) {
    const size_t view = ui.find("name=\"primaryView\"");
    ASSERT_NE(view, std::string::npos);
    for (const char* limit : {"minimumSize", "maximumSize"}) {
        const size_t at = ui.find(std::string("<property name=\"") + limit + "\">", view);
        const size_t open = ui.find("<size>", at), close = ui.find("</size>", at);
        ASSERT_LT(close, ui.find("</widget>", view)) << limit;
        ui.replace(open, close - open,
                   "<size><width>" + std::to_string(width) + "</width><height>" +
                       std::to_string(height) + "</height>");
    }
}

// The known pattern the ball reflects. From the ball at rest, looking toward the eye point
// as the reflection pass does, up being up: a red floor below, black sky above, and
// straight ahead a board in three bands, yellow on the left, green in the middle, blue on
// the right. The board faces the ball and turns its back to the eye point, so the main
// view culls it and shows the floor and the ball alone.
struct Pattern {
    static constexpr double distance = 3, band = 1.1, edge = 3.6, half = 1.1;
    Vec ahead = (kEye - kBallAtRest).unit();
    Vec right = ahead.cross({0, 0, 1}).unit();
    Vec up = right.cross(ahead);

    Vec onBoard(double across, double height) const {
        return kBallAtRest + ahead * distance + right * across + up * height;
    }

    void write(const fs::path& resources) const {
        std::ofstream mtl(resources / "pattern.mtl", std::ios::binary);
        for (auto [name, colour] : {std::pair{"floor", "1 0 0"}, {"yellow", "1 1 0"},
                                    {"green", "0 1 0"}, {"blue", "0 0 1"}})
            mtl << "newmtl " << name << "\r\nKa 0.2 0.2 0.2\r\nKd " << colour
                << "\r\nKs 0 0 0\r\n";
        std::ofstream obj(resources / "puzzle2.obj", std::ios::binary);
        obj << "mtllib pattern.mtl\r\nv -9 -9 0\r\nv 9 -9 0\r\nv 9 9 0\r\nv -9 9 0\r\n";
        const double bands[4] = {-edge, -band, band, edge};
        for (double across : bands)
            for (double height : {-half, half}) {
                const Vec v = onBoard(across, height);
                obj << "v " << v.x << " " << v.y << " " << v.z << "\r\n";
            }
        // Lit from above wherever they face, so the colours come out full.
        obj << "vt 0 0\r\nvn 0 0 1\r\nusemtl floor\r\nf 1/1/1 2/1/1 3/1/1\r\n"
               "f 1/1/1 3/1/1 4/1/1\r\n";
        const char* names[3] = {"yellow", "green", "blue"};
        for (int b = 0; b < 3; ++b) {
            // Corners 5 + 2b (low) and 6 + 2b (high) on the band's left edge, the next two
            // on its right; wound counter-clockwise as the ball sees them.
            const int ll = 5 + 2 * b, lh = ll + 1, rl = ll + 2, rh = ll + 3;
            obj << "usemtl " << names[b] << "\r\n";
            obj << "f " << ll << "/1/1 " << rl << "/1/1 " << rh << "/1/1\r\n";
            obj << "f " << ll << "/1/1 " << rh << "/1/1 " << lh << "/1/1\r\n";
        }
    }
};

enum class Hue { black, red, yellow, green, blue, other };

const char* nameOf(Hue hue) {
    const char* names[] = {"black", "red", "yellow", "green", "blue", "other"};
    return names[int(hue)];
}

Hue hueOf(const unsigned char* p) {
    const auto high = [](int c) { return c > 150; };
    const auto low = [](int c) { return c < 60; };
    if (low(p[0]) && low(p[1]) && low(p[2]))
        return Hue::black;
    if (high(p[0]) && low(p[1]) && low(p[2]))
        return Hue::red;
    if (high(p[0]) && high(p[1]) && low(p[2]))
        return Hue::yellow;
    if (low(p[0]) && high(p[1]) && low(p[2]))
        return Hue::green;
    if (low(p[0]) && low(p[1]) && high(p[2]))
        return Hue::blue;
    return Hue::other;
}

struct GameRun {
    Image primary, surface;
    std::string log;
};

class FrameEndToEnd : public testing::Test {
  protected:
    static constexpr int kPatternView[2] = {1024, 768};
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
    // With `pattern` the maze is the known pattern, in a larger view for a larger ball.
    static const GameRun& run(bool reflection, bool shadows, bool pattern = false) {
        const std::string name = std::string(reflection ? "reflect" : "noreflect") + "-" +
                                 (shadows ? "shadows" : "noshadows") +
                                 (pattern ? "-pattern" : "");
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
        if (pattern) {
            setViewSize(ui, kPatternView[0], kPatternView[1]);
            Pattern().write(bundle / "Resources");
        }
        std::ofstream(uiPath) << ui;

        const fs::path out = work / name;
        const std::string command =
            std::string(pattern ? "XVFB_SCREEN=1600x1200x24 " : "") + "timeout 90 '" +
            std::string(TILTWELL_SOURCE_DIR) + "/tests/support/with-xvfb' '" +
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

// The ball is a mirror: at each point it shows the reflection image where the direction
// of its surface normal lands in it. So its middle shows the image's centre, its lower
// half the image's lower rows (the floor in front of it), and its left, as the eye sees
// it, the image's right.
TEST_F(FrameEndToEnd, BallMirrorsTheReflectionImage) {
    const GameRun& game = run(true, false, true);
    ASSERT_EQ(game.primary.width, kPatternView[0]) << game.log;
    ASSERT_EQ(game.primary.height, kPatternView[1]);
    ASSERT_GT(game.surface.width, 0);
    const Image& image = game.surface;
    const Pattern pattern;

    // The reflection image holds the pattern, seen from the ball toward the eye point
    // through a field 160 degrees high.
    const View reflection(kBallAtRest, kEye, 160, image.width, image.height);
    struct Spot {
        const char* what;
        Vec at;
        Hue hue;
    } spots[] = {
        {"board's middle", pattern.onBoard(0, 0), Hue::green},
        {"board's left band", pattern.onBoard(-2.3, 0), Hue::yellow},
        {"board's right band", pattern.onBoard(2.3, 0), Hue::blue},
        {"floor just in front", kBallAtRest + pattern.ahead * 0.3 + Vec{0, 0, -0.4}, Hue::red},
        {"sky overhead", kBallAtRest + Vec{0, 0, 5} + pattern.ahead * 0.5, Hue::black},
    };
    for (const Spot& spot : spots) {
        double column, row;
        reflection.project(spot.at, column, row);
        const Hue seen = hueOf(image.at(int(column), int(row)));
        EXPECT_EQ(seen, spot.hue) << "reflection image, " << spot.what << " at (" << int(column)
                                  << ", " << int(row) << "): " << nameOf(seen);
    }

    // Points of the ball by the direction of their normal: latitude toward the frame's
    // third axis, which points down on screen, and longitude from its side axis, which
    // points left on screen, around through the direction of the eye point.
    const Vec toEye = (kEye - kBallAtRest).unit();
    const Vec sideAxis = toEye.cross({0, 0, 1}).unit();
    const Vec thirdAxis = toEye.cross(sideAxis);
    const View main(kEye, {0, 0, 0}, 60, game.primary.width, game.primary.height);
    const double k = 0.5 / std::tan(80 * M_PI / 180);
    struct Sample {
        const char* what;
        double latitude, longitude; // degrees
        Hue hue;
    } samples[] = {
        {"middle", 0, 90, Hue::green},
        {"left of the middle", 0, 55, Hue::blue},
        {"right of the middle", 0, 125, Hue::yellow},
        {"lower half", 60, 90, Hue::red},
        {"lower left", 55, 60, Hue::red},
        {"upper half", -60, 90, Hue::black},
    };
    for (const Sample& sample : samples) {
        const double lat = sample.latitude * M_PI / 180, lng = sample.longitude * M_PI / 180;
        const Vec normal = sideAxis * (std::cos(lat) * std::cos(lng)) + thirdAxis * std::sin(lat) +
                           toEye * (std::cos(lat) * std::sin(lng));
        double column, row;
        main.project(kBallAtRest + normal * 0.4, column, row);
        const Hue shown = hueOf(game.primary.at(int(column), int(row)));
        // Where the ball's texture coordinates for that normal fall in the image; the
        // image's top row is the texture's first.
        const double s = 0.5 - k * std::tan(lng - M_PI / 2), t = 0.5 + k * std::tan(lat);
        const Hue there = hueOf(image.at(int(s * image.width), int(t * image.height)));
        EXPECT_EQ(shown, sample.hue) << "ball's " << sample.what << " at (" << int(column) << ", "
                                     << int(row) << "): " << nameOf(shown);
        EXPECT_EQ(there, sample.hue) << "the image where the ball's " << sample.what
                                     << " looks: " << nameOf(there);
    }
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
