/*
 * Builds the Newton world from an immovable maze and a moving ball, and holds the callbacks Newton
 * makes while it updates. The force callback turns the global gravity into a force, contacts go on
 * to bumpSound, and the transform callback writes the new position into the global ball, which the
 * drawing reads. initScene has to run before doPhysics, which uses nWorld and ballBody without
 * testing them.
 */
#include "Controller.h"

#include <algorithm>

#include "BumpSound.h"
#include "joint/DryRollingFriction.h"
#include "model/OBJModel.h"
#include "platform/Bundle.h"
#include "platform/SystemLog.h"

void Controller::initScene() {
    nWorld = NewtonCreate(nullptr, nullptr);

    // Loaded here, before any drawing, so its textures belong to the context left
    // current.
    if (!model) {
        model = std::make_unique<OBJModel>();
        auto path = Bundle::main().pathForResource("puzzle2", "obj");
        if (!path)
            systemLog("maze model \"puzzle2.obj\" is missing from the bundle");
        model->initWithFile(path.value_or(""));
    }
    NewtonCollision* tree = model->newtonCollisionInWorld(nWorld, nullptr);
    // A body given no mass is immovable in Newton. It keeps its own reference to the shape, so the
    // handle is released right after.
    NewtonCreateBody(nWorld, tree);
    NewtonReleaseCollision(nWorld, tree);

    NewtonCollision* sphere = NewtonCreateSphere(nWorld, radius, radius, radius, nullptr);
    ballBody = NewtonCreateBody(nWorld, sphere);
    NewtonReleaseCollision(nWorld, sphere);

    // A solid sphere has 2/5 of mass times radius squared: 1.6 * 0.4 * 0.4 = 0.256.
    const float inertia = ((4.0f * 0.4f) * radius) * radius;
    NewtonBodySetMassMatrix(ballBody, 4.0f, inertia, inertia, inertia);
    float matrix[16];
    std::copy(initialBallMatrix, initialBallMatrix + 16, matrix);
    NewtonBodySetMatrix(ballBody, matrix);
    NewtonBodySetForceAndTorqueCallback(ballBody, PhysicsApplyForceAndTorque);
    NewtonBodySetTransformCallback(ballBody, PhysicsSetTransform);
    // Gravity acts through the force callback, which a frozen body does not get: a ball gone to
    // rest would ignore a new tilt.
    NewtonBodySetAutoFreeze(ballBody, 0);
    NewtonWorldUnfreezeBody(nWorld, ballBody);

    // Neither body is assigned another group, so the default pair covers ball against maze.
    const int id = NewtonMaterialGetDefaultGroupID(nWorld);
    NewtonMaterialSetDefaultFriction(nWorld, id, id, 2.0f, 0.5f);
    NewtonMaterialSetDefaultElasticity(nWorld, id, id, 0.2f);
    NewtonMaterialSetDefaultSoftness(nWorld, id, id, 0.8f);
    NewtonMaterialSetCollisionCallback(nWorld, id, id, reinterpret_cast<void*>(1), nullptr,
                                       GenericContactProcess, nullptr);

    // Reads the ball's inertia when made, so the mass comes first; the world owns
    // it.
    new DryRollingFriction(ballBody, radius, 5.2f);

    NewtonBodySetLinearDamping(ballBody, 0.0f);
    const float noDamping[3] = {0, 0, 0};
    NewtonBodySetAngularDamping(ballBody, noDamping);
}

void PhysicsApplyForceAndTorque(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    const float force[3] = {mass * gravity[0], mass * gravity[1], mass * gravity[2]};
    NewtonBodyAddForce(body, force);
}

void PhysicsSetTransform(const NewtonBody*, const float* matrix) {
    // Elements 12 to 14 are the position. The rotation is dropped, since the drawn ball is turned
    // toward the camera instead.
    ball[0] = matrix[12];
    ball[1] = matrix[13];
    ball[2] = matrix[14];
}

int GenericContactProcess(const NewtonMaterial* material, const NewtonContact* contact) {
    bumpSound(NewtonMaterialGetContactNormalSpeed(material, contact));
    // Nonzero keeps the contact; zero would let the ball pass through.
    return 1;
}
