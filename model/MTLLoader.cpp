/*
 * Turns the text of a material library into records of a fixed array, one line at a time. Each
 * accepted newmtl opens the next record, and the statements after it fill that record until
 * another newmtl comes. Textures are loaded while the text is read, so a GL context has to be
 * current by then. Unreadable input is logged and reading goes on; getMaterial then looks the
 * records up by name.
 */
#include "MTLLoader.h"

#include <algorithm>
#include <string_view>

#include "Texture.h"
#include "platform/Files.h"
#include "platform/SystemLog.h"
#include "platform/TextScanner.h"

namespace {

std::string printable(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return std::string(line);
}

void readColor(TextScanner& scanner, Color& color, std::string_view line) {
    bool ok = scanner.scanFloat(&color.r);
    // The scan stands before "&& ok", so a component that failed does not stop the later ones from
    // being read.
    ok = scanner.scanFloat(&color.g) && ok;
    ok = scanner.scanFloat(&color.b) && ok;
    if (!ok)
        systemLog("MTL Error: unreadable colour in \"%s\"", printable(line).c_str());
}

} // namespace

void MTLLoader::initWithFile(const std::string& path) {
    std::optional<std::string> contents = stringWithContentsOfFile(path);
    // A file that cannot be opened is only logged: the text is then empty, no line is read and the
    // count ends at 0, so getMaterial returns null for any name.
    if (!contents)
        systemLog("MTL Error: cannot open the material library %s", path.c_str());
    // The views below point into this string, so it has to outlive the loop.
    std::string text = contents.value_or("");
    std::string_view all = withoutByteOrderMark(text);

    // Index of the record the statements go to; -1 before the first "newmtl",
    // and also after a "newmtl" beyond the capacity, whose statements are dropped.
    int current = -1;
    int count = 0;
    bool dropping = false;

    for (size_t p = 0; p < all.size();) {
        std::string_view line = lineAt(all, p);
        // Stepping on before the first continue keeps a skipped line from being read again.
        p += line.size();
        if (line.starts_with("#"))
            continue;

        TextScanner scanner(line);
        if (line.starts_with("newmtl")) {
            scanner.scanString("newmtl");
            std::string name;
            bool named = scanner.scanRestOfLine(&name);
            if (count == kCapacity) {
                systemLog("MTL Error: more than %d materials in %s; \"%s\" is skipped", kCapacity,
                          path.c_str(), named ? printable(name).c_str() : "");
                current = -1;
                dropping = true;
                continue;
            }
            current = count++;
            dropping = false;
            Material& material = materials[current];
            if (named)
                material.name = std::move(name);
            // The field's default of 0 is not the no-texture mark, so the mark is set here for
            // records that get no map_Kd.
            material.textureMap = kNoTexture;
            continue;
        }

        static constexpr std::string_view statements[] = {"Ns", "illum", "Kd",
                                                          "Ka", "Ks",    "map_Kd"};
        std::string_view keyword;
        for (std::string_view s : statements)
            if (line.starts_with(s)) {
                keyword = s;
                break;
            }
        if (keyword.empty())
            continue;
        if (current < 0) {
            // Past the capacity the refused newmtl has already been logged, so its statements are
            // dropped quietly.
            if (!dropping)
                systemLog("MTL Error: \"%s\" before the first newmtl is skipped",
                          printable(line).c_str());
            continue;
        }

        Material& material = materials[current];
        scanner.scanString(keyword);
        if (keyword == "Ns") {
            if (!scanner.scanFloat(&material.shininess))
                systemLog("MTL Error: unreadable number in \"%s\"", printable(line).c_str());
        } else if (keyword == "illum") {
            if (!scanner.scanInt(&material.lightingStyle))
                systemLog("MTL Error: unreadable number in \"%s\"", printable(line).c_str());
        } else if (keyword == "Kd") {
            readColor(scanner, material.diffuseColor, line);
        } else if (keyword == "Ka") {
            readColor(scanner, material.ambientColor, line);
        } else if (keyword == "Ks") {
            readColor(scanner, material.specularColor, line);
        } else {
            std::string file;
            if (!scanner.scanRestOfLine(&file)) {
                systemLog("MTL Error: map_Kd without a file name in %s", path.c_str());
                continue;
            }
            std::string image = pathBeside(path, file);
            systemLog("Loading Tex %s", image.c_str());
            material.textureMap = GetOpenGLTextureFromPath(image);
        }
    }
    materialCount = count;
}

std::string pathBeside(const std::string& namingFile, std::string name) {
    // With the library "maps/a.mtl", the name "tex\wall.png" becomes "maps/tex/wall.png".
    std::replace(name.begin(), name.end(), '\\', '/');
    return appendingPathComponent(deletingLastPathComponent(namingFile), name);
}

Material* MTLLoader::getMaterial(const std::string& name) {
    // When two records share a name the first one wins, and a record without a name is never
    // matched.
    for (int i = 0; i < materialCount; ++i)
        if (materials[i].name && *materials[i].name == name)
            return &materials[i];
    return nullptr;
}
