#include "ShadowVolume.h"

#include "OBJModel.h"

void markLitFaces(OBJModel& model, Vector light) {
    for (int i = 0; i < model.faceCount; i++) {
        Face& face = model.faces[i];
        face.visible = (face.normal ^ light) < 0 ? 1 : 0;
    }
}

namespace {

bool isSilhouette(const OBJModel& model, int neighbour) {
    return neighbour < 0 || neighbour >= model.faceCount || !model.faces[neighbour].visible;
}

Vector swept(Vector point, Vector light) {
    Vector far = light;
    far *= kShadowExtrusion;
    far += point;
    return far;
}

} // namespace

std::vector<ShadowStrip> silhouetteStrips(const OBJModel& model, Vector light) {
    std::vector<ShadowStrip> strips;
    for (int i = 0; i < model.faceCount; i++) {
        const Face& face = model.faces[i];
        if (!face.visible)
            continue;
        for (int e = 0; e < 3; e++) {
            if (!isSilhouette(model, face.neighbours[e]))
                continue;
            Vector a = model.vertices[face.vertex[e]];
            Vector b = model.vertices[face.vertex[(e + 1) % 3]];
            strips.push_back({{a, swept(a, light), b, swept(b, light)}});
        }
    }
    return strips;
}
