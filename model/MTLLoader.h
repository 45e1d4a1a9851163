#pragma once

#include <optional>
#include <string>

#include <GL/gl.h>

struct Color {
    float r, g, b;
};

struct Material {
    std::optional<std::string> name;
    Color ambientColor{0, 0, 0};
    Color diffuseColor{0, 0, 0};
    Color specularColor{0, 0, 0};
    int lightingStyle = 0;
    float shininess = 0;
    GLuint textureMap = 0; // all bits set: no texture
};

constexpr GLuint kNoTexture = ~GLuint(0);

// A material library read from an MTL file: at most ten records that never move,
// so faces may keep pointers into it.
class MTLLoader {
  public:
    static constexpr int kCapacity = 10;

    Material materials[kCapacity];
    int materialCount = 0;

    void initWithFile(const std::string& path);
    Material* getMaterial(const std::string& name);
};

// The file that a model or library names, in the folder of the file that names it.
// Windows exporters write backslashes between folders; they count as "/".
std::string pathBeside(const std::string& namingFile, std::string name);
