#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "physics/NewtonInternal.h"

namespace kit {

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

DynamicsWorld::DynamicsWorld(NewtonWorld& owner)
    : btDiscreteDynamicsWorld(&owner.dispatcher, &owner.broadphase, &owner.solver,
                              &owner.configuration),
      owner(owner) {}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    processContacts(owner);
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

namespace {

NewtonWorld* mutableWorld(const NewtonWorld* world) {
    return const_cast<NewtonWorld*>(world);
}

void applyForces(NewtonWorld& world) {
    for (auto& body : world.bodies) {
        btRigidBody& rigid = *body->rigid;
        body->before = rigid.getWorldTransform();
        if (rigid.isStaticOrKinematicObject() || !rigid.isActive())
            continue;
        // A force lasts one step: what was added before this step is gone.
        rigid.clearForces();
        if (body->forceCallback)
            body->forceCallback(body.get());
    }
}

void reportMovedBodies(NewtonWorld& world) {
    for (auto& body : world.bodies) {
        if (!body->transformCallback)
            continue;
        const btTransform& now = body->rigid->getWorldTransform();
        if (now.getOrigin() == body->before.getOrigin() &&
            now.getBasis() == body->before.getBasis())
            continue;
        float matrix[16];
        now.getOpenGLMatrix(matrix);
        body->transformCallback(body.get(), matrix);
    }
}

void step(NewtonWorld& world, float length) {
    world.timeStep = length;
    applyForces(world);
    submitJointRows(world);
    world.dynamics->stepSimulation(length, 0);
    reportMovedBodies(world);
}

} // namespace

} // namespace kit

NewtonWorld::NewtonWorld() {
    kit::installEdgeContactHook();
    dynamics = std::make_unique<kit::DynamicsWorld>(*this);
    // The kit has no world gravity: every pull comes from a force callback.
    dynamics->setGravity(btVector3(0, 0, 0));
    btContactSolverInfo& info = dynamics->getSolverInfo();
    // Always resolve penetration apart from the velocities, so that the
    // elasticity alone decides a bounce.
    info.m_splitImpulsePenetrationThreshold = 0.0f;
}

NewtonWorld::~NewtonWorld() {
    while (!joints.empty())
        kit::destroyJoint(*this, joints.back().get());
    for (auto& body : bodies) {
        dynamics->removeRigidBody(body->rigid.get());
        kit::releaseCollision(body->collision);
    }
    bodies.clear();
    dynamics.reset();
    for (NewtonCollision* collision : collisions)
        delete collision;
}

NewtonWorld* NewtonCreate(NewtonAllocMemory, NewtonFreeMemory) {
    return new NewtonWorld();
}

void NewtonDestroy(const NewtonWorld* world) {
    delete kit::mutableWorld(world);
}

void NewtonUpdate(const NewtonWorld* handle, float timestep) {
    NewtonWorld& world = *kit::mutableWorld(handle);
    if (!std::isfinite(timestep) || timestep < 0.0f) {
        if (!world.warnedBadStep)
            kit::log("Physics: ignored a world step of %g s", static_cast<double>(timestep));
        world.warnedBadStep = true;
        return;
    }
    // A step too short for the solver to tell from none does nothing.
    if (timestep < SIMD_EPSILON)
        return;
    double wanted = std::ceil(static_cast<double>(timestep) / kit::kMaxSubStep);
    int count = static_cast<int>(std::fmin(wanted, kit::kMaxSubSteps));
    float length = timestep / static_cast<float>(wanted);
    if (wanted > kit::kMaxSubSteps) {
        length = kit::kMaxSubStep;
        if (!world.warnedSubSteps)
            kit::log("Physics: a world step of %g s is cut to %g s", static_cast<double>(timestep),
                     static_cast<double>(length * count));
        world.warnedSubSteps = true;
    }
    for (int i = 0; i < count; ++i)
        kit::step(world, length);
}

float NewtonGetTimeStep(const NewtonWorld* world) {
    return world->timeStep;
}

void NewtonWorldUnfreezeBody(const NewtonWorld*, const NewtonBody* body) {
    body->rigid->activate(true);
}
