// resgen <folder>: writes the game's bundle resources into the folder. The output is
// the same on every run, so the committed resources can be checked against it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Board.h"
#include "Bop.h"
#include "Maze.h"
#include "Mesh.h"
#include "Ramp.h"
#include "Sphere.h"
#include "Textures.h"

namespace {

using namespace resgen;

struct Material {
    std::string name;
    double diffuse;
    std::string image; // empty: untextured
};

// Line ends are spelled out as \r\n, so the text is the same on every platform. A material without
// an image gets no map_Kd line.
std::string libraryText(const std::string& header, const std::vector<Material>& materials) {
    std::string out = "# " + header + "\r\n";
    for (const Material& m : materials) {
        const std::string kd = number(m.diffuse);
        out += "newmtl " + m.name + "\r\n";
        out += "Ns 10.000000\r\n";
        out += "Ka 0.200000 0.200000 0.200000\r\n";
        out += "Kd " + kd + " " + kd + " " + kd + "\r\n";
        out += "Ks 0.100000 0.100000 0.100000\r\n";
        out += "illum 2\r\n";
        if (!m.image.empty())
            out += "map_Kd " + m.image + "\r\n";
    }
    return out;
}

bool writeText(const std::filesystem::path& path, const std::string& text) {
    // Binary mode keeps the line ends as given; text mode on Windows would turn \r\n into \r\r\n.
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the test below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

// Exits with 2 for a wrong argument count, 1 when the folder or a file fails, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen <output-folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // With the error argument this reports failure instead of throwing; a folder that already
    // exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    auto at = [&](const char* name) { return (folder / name).string(); };

    const Maze maze(5, 20240611, {0, 4}, {4, 0});
    // The base shares the wall's image but has a diffuse of 0.6, so it comes out darker.
    const std::vector<Material> boardMaterials{
        {"floor", 1.0, "floor.png"},
        {"goal", 1.0, "goal.png"},
        {"base", 0.6, "wall.png"},
        {"wall", 1.0, "wall.png"},
    };
    constexpr int imageSize = 256;
    // The chain stops at the first failure and leaves the files already written in place. The .mtl
    // names given to objText must match the files written here, and "grey" must match the material
    // sphereMesh puts on its faces.
    bool ok =
        writeText(at("puzzle2.obj"),
                  boardMesh(maze).objText("Tiltwell maze board", "puzzle2.mtl")) &&
        writeText(at("puzzle2.mtl"), libraryText("Tiltwell maze materials", boardMaterials)) &&
        writePng(at("floor.png"), floorImage(imageSize)) &&
        writePng(at("wall.png"), wallImage(imageSize)) &&
        writePng(at("goal.png"), goalImage(imageSize)) &&
        writeText(at("sphere.obj"), sphereMesh(2).objText("Tiltwell shadow ball", "sphere.mtl")) &&
        writeText(at("sphere.mtl"), libraryText("Tiltwell shadow ball", {{"grey", 0.5, ""}})) &&
        writeAiff(at("Bop.aif"), bopSamples(), bopRate) && writeText(at("Shader.txt"), rampText());
    return ok ? 0 : 1;
}
