#pragma once

#include "MTLLoader.h"

// Faces that name no material are drawn untextured in this grey.
inline const Color kNeutralColor{0.7f, 0.7f, 0.7f};

inline const Color& diffuseColorOf(const Material* material) {
    return material ? material->diffuseColor : kNeutralColor;
}

inline GLuint textureMapOf(const Material* material) {
    return material ? material->textureMap : kNoTexture;
}
