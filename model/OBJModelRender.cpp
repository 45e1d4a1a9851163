#include "OBJModel.h"

#include "MaterialColor.h"

namespace {

void setReflectance(const Material* material) {
    const Color& c = diffuseColorOf(material);
    const GLfloat ambientDiffuse[4] = {c.r, c.g, c.b, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ambientDiffuse);
}

} // namespace

void OBJModel::render() {
    if (faceCount == 0)
        return;

    // The run material starts as "none", which the first face never matches unless it
    // names no material itself; then those faces are drawn in the opening run.
    const Material* runMaterial = nullptr;
    int i = 0;
    while (i < faceCount) {
        const bool textured = runMaterial && runMaterial->textureMap != kNoTexture;
        const Material* first = faces[i].material;
        if (!textured) {
            glColor3fv(&diffuseColorOf(first).r);
            setReflectance(first);
            // The caller's texture would otherwise tint these faces.
            glDisable(GL_TEXTURE_2D);
        } else {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, runMaterial->textureMap);
            setReflectance(first);
        }
        glBegin(GL_TRIANGLES);
        for (; i < faceCount && faces[i].material == runMaterial; i++) {
            const Face& face = faces[i];
            for (int k = 0; k < 3; k++) {
                glNormal3fv(&normals[face.normals[k]].x);
                if (textured)
                    glTexCoord2fv(&textures[face.texture[k]].u);
                glVertex3fv(&vertices[face.vertex[k]].x);
            }
        }
        if (i < faceCount)
            runMaterial = faces[i].material;
        glEnd();
        if (textured)
            glDisable(GL_TEXTURE_2D);
    }
}

void OBJModel::renderRecorded() {
    if (recordedList == 0) {
        recordedList = glGenLists(1);
        if (recordedList == 0) {
            render();
            return;
        }
        glNewList(recordedList, GL_COMPILE);
        render();
        glEndList();
    }
    glCallList(recordedList);
}

// No list has been compiled while the name is 0, and calling list 0 is an error.
void OBJModel::renderCache() {
    if (model != 0)
        glCallList(model);
}
