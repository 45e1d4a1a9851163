/*
 * Owns the simulated world, advances it in fixed steps and reports the bodies that moved.
 * NewtonUpdate passes the elapsed time to Bullet, which calls beforeStep at the start of each
 * fixed step to collect forces and joint rows, and solveConstraints once collisions are found. The
 * transform callbacks run after all the steps of an update.
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "physics/NewtonInternal.h"

namespace kit {

// Adds the newline itself, so formats end without one.
void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

namespace {

NewtonWorld* mutableWorld(const NewtonWorld* world) {
    return const_cast<NewtonWorld*>(world);
}

// Bullet clears forces only after the last step of an update, so without the clearing here a
// second step would add its force to the first one's. Sleeping bodies get no force callback.
void applyForces(NewtonWorld& world) {
    for (auto& body : world.bodies) {
        btRigidBody& rigid = *body->rigid;
        if (rigid.isStaticOrKinematicObject() || !rigid.isActive())
            continue;
        // A force lasts one step: what was added before this step is gone.
        rigid.clearForces();
        if (body->forceCallback)
            body->forceCallback(body.get());
    }
}

void beforeStep(btDynamicsWorld* dynamics, btScalar) {
    NewtonWorld& world = *static_cast<NewtonWorld*>(dynamics->getWorldUserInfo());
    applyForces(world);
    submitJointRows(world);
}

// The comparison is exact, so a body at rest causes no calls. The pose is noted as reported before
// its callback runs.
void reportMovedBodies(NewtonWorld& world) {
    for (auto& body : world.bodies) {
        DrawnPose& pose = body->motion;
        if (!body->transformCallback || (pose.drawn.getOrigin() == pose.reported.getOrigin() &&
                                         pose.drawn.getBasis() == pose.reported.getBasis()))
            continue;
        pose.reported = pose.drawn;
        float matrix[16];
        pose.drawn.getOpenGLMatrix(matrix);
        body->transformCallback(body.get(), matrix);
    }
}

} // namespace

DynamicsWorld::DynamicsWorld(NewtonWorld& owner)
    : btDiscreteDynamicsWorld(&owner.dispatcher, &owner.broadphase, &owner.solver,
                              &owner.configuration),
      owner(owner) {
    // The last argument asks for the call before each step instead of after it; owner becomes the
    // user info that beforeStep reads.
    setInternalTickCallback(beforeStep, &owner, true);
}

void DynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    // Contacts exist by now but are not yet solved, so changes made to them count in this step.
    processContacts(owner);
    btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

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
    // Friction across the slip as well as along it, so that a slow drift in any
    // direction is stopped.
    info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
}

// Joints go first because their constraints refer to the bodies. The dynamics world goes before
// the dispatcher, broadphase and solver it points to, and the remaining collisions go last.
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
    // NaN fails every comparison, so it needs the isfinite test. Each warning is logged once per
    // world.
    if (!std::isfinite(timestep) || timestep < 0.0f) {
        if (!world.warnedBadUpdate)
            kit::log("Physics: ignored a world step of %g s", static_cast<double>(timestep));
        world.warnedBadUpdate = true;
        return;
    }
    if (timestep > kit::kLongestUpdate) {
        if (!world.warnedLongUpdate)
            kit::log("Physics: a world step of %g s is cut to %g s", static_cast<double>(timestep),
                     static_cast<double>(kit::kLongestUpdate));
        world.warnedLongUpdate = true;
        timestep = kit::kLongestUpdate;
    }
    // Bullet carries leftover time over: if the fixed step were 0.01, an update of 0.025 would run
    // two steps and keep 0.005 for the next.
    world.dynamics->stepSimulation(timestep, kit::kMaxStepsPerUpdate, kit::kFixedStep);
    kit::reportMovedBodies(world);
}

float NewtonGetTimeStep(const NewtonWorld*) {
    return kit::kFixedStep;
}

// A woken body gets its force callback again from the next step on.
void NewtonWorldUnfreezeBody(const NewtonWorld*, const NewtonBody* body) {
    body->rigid->activate(true);
}
