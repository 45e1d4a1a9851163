/*
 * Builds one triangle tree from the model's faces on the first call and answers the same object on
 * later calls, whose world and callback then go unused.
 */
#include "model/OBJModel.h"

NewtonCollision* OBJModel::newtonCollisionInWorld(const NewtonWorld* world,
                                                  NewtonTreeCollisionCallback callback) {
    if (collision)
        return collision;
    collision = NewtonCreateTreeCollision(world, callback);
    NewtonTreeCollisionBeginBuild(collision);
    int attribute = NewtonMaterialGetDefaultGroupID(world);
    float corners[9];
    for (int n = 0; n < faceCount && n < kCapacity; ++n) {
        bool readable = true;
        for (int k = 0; k < 3; ++k) {
            int index = faces[n].vertex[k];
            // The reader reports bad indices; such a face is not read here.
            if (index < 0 || index >= vertexCount || index >= kCapacity) {
                readable = false;
                break;
            }
            // Corner k fills floats 3k to 3k + 2, so corner 2 starts at float 6, and neighbouring
            // corners lie 12 bytes apart, the stride given to the tree.
            corners[k * 3 + 0] = vertices[index].x;
            corners[k * 3 + 1] = vertices[index].y;
            corners[k * 3 + 2] = vertices[index].z;
        }
        if (readable)
            NewtonTreeCollisionAddFace(collision, 3, corners, 12, attribute);
    }
    NewtonTreeCollisionEndBuild(collision, 0);
    return collision;
}
