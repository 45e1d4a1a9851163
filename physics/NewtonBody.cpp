/*
 * Puts the kit's body calls on top of Bullet rigid bodies. A body starts static at the origin,
 * joins its world at once, and becomes a moving one when NewtonBodySetMassMatrix gives it a mass.
 * Pose, velocity, damping and force calls go straight to the btRigidBody, while the callbacks are
 * only stored in the NewtonBody. A mass or pose that is not finite is refused and leaves the body
 * as it was.
 */
#include <cmath>

#include "physics/NewtonInternal.h"

namespace {

// Handles are const in the interface, but NewtonCreateBody makes the bodies non-const, so writing
// through the cast is defined.
NewtonBody* mutableBody(const NewtonBody* body) {
    return const_cast<NewtonBody*>(body);
}

btVector3 vectorFrom(const float* v) {
    return btVector3(v[0], v[1], v[2]);
}

void copyVector(const btVector3& from, float* to) {
    to[0] = from.x();
    to[1] = from.y();
    to[2] = from.z();
}

bool finite(float value) {
    return std::isfinite(value);
}

} // namespace

NewtonBody* NewtonCreateBody(const NewtonWorld* handle, const NewtonCollision* handleShape) {
    NewtonWorld* world = const_cast<NewtonWorld*>(handle);
    NewtonCollision* collision = const_cast<NewtonCollision*>(handleShape);
    auto body = std::make_unique<NewtonBody>();
    body->world = world;
    body->collision = collision;
    // The body holds its own share: a new shape counts 1 and its first body makes that 2, so the
    // shape outlives the caller's release.
    ++collision->references;
    // A body starts without mass, which keeps it where it is.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, &body->motion, collision->shape.get());
    body->rigid = std::make_unique<btRigidBody>(info);
    // kit::bodyOf reads this back when contact code has only Bullet's object.
    body->rigid->setUserPointer(body.get());
    // Bullet calls the contact-added hook only for contacts where an object has this flag; the
    // hook adjusts contacts at the seams of a tree's triangles.
    if (collision->kind == NewtonCollision::Kind::tree)
        body->rigid->setCollisionFlags(body->rigid->getCollisionFlags() |
                                       btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    world->dynamics->addRigidBody(body->rigid.get());
    // The vector owns pointers, so the returned handle stays valid when it grows.
    world->bodies.push_back(std::move(body));
    return world->bodies.back().get();
}

void NewtonBodySetMassMatrix(const NewtonBody* handle, float mass, float Ixx, float Iyy,
                             float Izz) {
    NewtonBody* body = mutableBody(handle);
    // NaN compares false with 0, so the sign checks alone would let it through.
    if (!finite(mass) || !finite(Ixx) || !finite(Iyy) || !finite(Izz) || mass < 0.0f ||
        Ixx < 0.0f || Iyy < 0.0f || Izz < 0.0f) {
        kit::log("Physics: ignored a mass of %g with inertia (%g, %g, %g)",
                 static_cast<double>(mass), static_cast<double>(Ixx), static_cast<double>(Iyy),
                 static_cast<double>(Izz));
        return;
    }
    if (body->collision->kind == NewtonCollision::Kind::tree && mass > 0.0f) {
        kit::log("Physics: a body on a tree collision stays static");
        return;
    }
    body->mass = mass;
    body->inertia[0] = Ixx;
    body->inertia[1] = Iyy;
    body->inertia[2] = Izz;
    // Bullet sorts bodies into static and moving ones when they are added.
    btDiscreteDynamicsWorld& dynamics = *body->world->dynamics;
    btRigidBody& rigid = *body->rigid;
    dynamics.removeRigidBody(&rigid);
    rigid.setMassProps(mass, btVector3(Ixx, Iyy, Izz));
    // setMassProps sets the inertia about the body's own axes; this turns it to world axes for the
    // present orientation.
    rigid.updateInertiaTensor();
    dynamics.addRigidBody(&rigid);
    // Adding a moving body gives it the world's gravity, so this has to come after addRigidBody.
    rigid.setGravity(btVector3(0, 0, 0));
}

void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy,
                             float* Izz) {
    *mass = body->mass;
    *Ixx = body->inertia[0];
    *Iyy = body->inertia[1];
    *Izz = body->inertia[2];
}

void NewtonBodySetMatrix(const NewtonBody* handle, const float* matrix) {
    NewtonBody* body = mutableBody(handle);
    for (int i = 0; i < 16; ++i) {
        if (!finite(matrix[i])) {
            kit::log("Physics: ignored a body matrix that is not finite");
            return;
        }
    }
    btTransform pose;
    pose.setFromOpenGLMatrix(matrix);
    btRigidBody& rigid = *body->rigid;
    rigid.setWorldTransform(pose);
    // Drawn where it was put until the next step moves it on: no sweep from the
    // old place to the new one.
    rigid.setInterpolationWorldTransform(pose);
    // Bullet carries the drawn pose onward from the interpolation pose by these velocities. The
    // body's real velocity is kept.
    rigid.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    rigid.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    body->motion.drawn = pose;
}

// Gives the pose of the simulation itself, not the interpolated one in motion.drawn.
void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix) {
    body->rigid->getWorldTransform().getOpenGLMatrix(matrix);
}

void NewtonBodySetForceAndTorqueCallback(const NewtonBody* body,
                                         NewtonApplyForceAndTorque callback) {
    mutableBody(body)->forceCallback = callback;
}

void NewtonBodySetTransformCallback(const NewtonBody* body, NewtonSetTransform callback) {
    mutableBody(body)->transformCallback = callback;
}

void NewtonBodySetAutoFreeze(const NewtonBody* body, int state) {
    btRigidBody& rigid = *body->rigid;
    // Bullet's plain setActivationState will not leave DISABLE_DEACTIVATION, hence the forced
    // change. A nonzero state acts only on a body in that state, so one already asleep is not
    // woken.
    if (state == 0)
        rigid.forceActivationState(DISABLE_DEACTIVATION);
    else if (rigid.getActivationState() == DISABLE_DEACTIVATION)
        rigid.forceActivationState(ACTIVE_TAG);
}

void NewtonBodyAddForce(const NewtonBody* body, const float* force) {
    body->rigid->applyCentralForce(vectorFrom(force));
}

void NewtonBodyGetOmega(const NewtonBody* body, float* omega) {
    copyVector(body->rigid->getAngularVelocity(), omega);
}

void NewtonBodySetOmega(const NewtonBody* body, const float* omega) {
    body->rigid->setAngularVelocity(vectorFrom(omega));
}

void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity) {
    copyVector(body->rigid->getLinearVelocity(), velocity);
}

void NewtonBodySetVelocity(const NewtonBody* body, const float* velocity) {
    body->rigid->setLinearVelocity(vectorFrom(velocity));
}

void NewtonBodySetLinearDamping(const NewtonBody* body, float linearDamp) {
    btRigidBody& rigid = *body->rigid;
    // setDamping takes both factors and clamps each to 0 to 1, so the angular one is read back to
    // keep it.
    rigid.setDamping(linearDamp, rigid.getAngularDamping());
}

void NewtonBodySetAngularDamping(const NewtonBody* body, const float* angularDamp) {
    // Bullet damps the spin by one factor; the kit's three agree in the game.
    btRigidBody& rigid = *body->rigid;
    rigid.setDamping(rigid.getLinearDamping(), angularDamp[0]);
}

const NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body) {
    return body->world;
}
