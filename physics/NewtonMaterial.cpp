// How the kit's contact materials map onto Bullet's contact parameters:
// - static and kinetic friction: Bullet has one Coulomb coefficient per contact
//   point; before each solve it is set to the static value while the point does
//   not slide and to the kinetic value while it slides faster than kSlipSpeed.
// - elasticity: the point's restitution, used as given (Bullet gives no bounce
//   below its restitution threshold of 0.2 m/s of approach). Bullet also finds
//   points a little before the bodies touch, and takes the gap that is left off
//   the rebound; so a point still apart bounces only in the step that closes it,
//   and is then solved as touching.
// - softness (0 hard to 1 soft): the share of penetration left uncorrected per
//   step, so the point's error reduction is 1 - softness (0.8 gives Bullet's
//   classic 0.2).

#include <algorithm>
#include <cmath>

#include "physics/NewtonInternal.h"

namespace {

constexpr float kSlipSpeed = 0.01f;

NewtonWorld* mutableWorld(const NewtonWorld* world) {
    return const_cast<NewtonWorld*>(world);
}

kit::MaterialPair* pairOf(const NewtonWorld* world, int id0, int id1) {
    if (id0 != kit::kDefaultGroupId || id1 != kit::kDefaultGroupId) {
        kit::log("Physics: no material group pair (%d, %d)", id0, id1);
        return nullptr;
    }
    return &mutableWorld(world)->defaultPair;
}

const btRigidBody* rigidOf(const btCollisionObject* object) {
    return btRigidBody::upcast(object);
}

btVector3 velocityAt(const btCollisionObject* object, const btVector3& point) {
    const btRigidBody* rigid = rigidOf(object);
    if (!rigid)
        return btVector3(0, 0, 0);
    return rigid->getVelocityInLocalPoint(point - rigid->getCenterOfMassPosition());
}

// Relative velocity of A against B at the point, B's normal pointing to A.
btVector3 relativeVelocity(const btPersistentManifold& manifold, const btManifoldPoint& point) {
    return velocityAt(manifold.getBody0(), point.getPositionWorldOnA()) -
           velocityAt(manifold.getBody1(), point.getPositionWorldOnB());
}

// What this step's forces add to a body's velocity.
btVector3 pushOf(const btCollisionObject* object) {
    const btRigidBody* rigid = rigidOf(object);
    if (!rigid)
        return btVector3(0, 0, 0);
    return rigid->getTotalForce() * rigid->getInvMass() * kit::kFixedStep;
}

// Sets the point up to rebound at the elasticity times its approach speed in
// the step in which the bodies meet, however far apart it was found.
void bounceInStepOfImpact(const btPersistentManifold& manifold, btManifoldPoint& point,
                          btScalar approach) {
    if (point.m_distance1 <= 0)
        return;
    btVector3 push = pushOf(manifold.getBody0()) - pushOf(manifold.getBody1());
    btScalar closing = approach - push.dot(point.m_normalWorldOnB);
    if (point.m_distance1 > closing * kit::kFixedStep)
        point.m_combinedRestitution = 0; // not yet: only keep them apart
    else
        point.m_distance1 = 0;
}

void applyMaterial(const kit::MaterialPair& pair, const btPersistentManifold& manifold,
                   btManifoldPoint& point) {
    btVector3 relative = relativeVelocity(manifold, point);
    btVector3 slip = relative - point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
    bool sliding = slip.length() > kSlipSpeed;
    point.m_combinedFriction = sliding ? pair.kineticFriction : pair.staticFriction;
    point.m_combinedRestitution = pair.elasticity;
    bounceInStepOfImpact(manifold, point, -relative.dot(point.m_normalWorldOnB));
    point.m_contactERP = std::clamp(1.0f - pair.softness, 0.0f, 1.0f);
    point.m_contactPointFlags |= BT_CONTACT_FLAG_HAS_CONTACT_ERP;
}

bool awake(const btCollisionObject* object) {
    return !object->isStaticOrKinematicObject() && object->isActive();
}

void processManifold(const kit::MaterialPair& pair, btPersistentManifold& manifold) {
    if (manifold.getNumContacts() == 0)
        return;
    if (!awake(manifold.getBody0()) && !awake(manifold.getBody1()))
        return;
    kit::refreshSphereContacts(manifold);
    NewtonMaterial material{&pair, &manifold};
    if (pair.begin && !pair.begin(&material, kit::bodyOf(manifold.getBody0()),
                                  kit::bodyOf(manifold.getBody1()))) {
        manifold.clearManifold();
        return;
    }
    for (int i = manifold.getNumContacts() - 1; i >= 0; --i) {
        btManifoldPoint& point = manifold.getContactPoint(i);
        applyMaterial(pair, manifold, point);
        NewtonContact contact{&point};
        if (pair.process && !pair.process(&material, &contact))
            manifold.removeContactPoint(i);
    }
    if (pair.end)
        pair.end(&material);
}

} // namespace

namespace kit {

void processContacts(NewtonWorld& world) {
    btDispatcher& dispatcher = world.dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
        processManifold(world.defaultPair, *dispatcher.getManifoldByIndexInternal(i));
}

} // namespace kit

int NewtonMaterialGetDefaultGroupID(const NewtonWorld*) {
    return kit::kDefaultGroupId;
}

void NewtonMaterialSetDefaultFriction(const NewtonWorld* world, int id0, int id1,
                                      float staticFriction, float kineticFriction) {
    if (kit::MaterialPair* pair = pairOf(world, id0, id1)) {
        pair->staticFriction = staticFriction;
        pair->kineticFriction = kineticFriction;
    }
}

void NewtonMaterialSetDefaultElasticity(const NewtonWorld* world, int id0, int id1,
                                        float elasticCoef) {
    if (kit::MaterialPair* pair = pairOf(world, id0, id1))
        pair->elasticity = elasticCoef;
}

void NewtonMaterialSetDefaultSoftness(const NewtonWorld* world, int id0, int id1,
                                      float softnessCoef) {
    if (kit::MaterialPair* pair = pairOf(world, id0, id1))
        pair->softness = softnessCoef;
}

void NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                        NewtonContactBegin begin, NewtonContactProcess process,
                                        NewtonContactEnd end) {
    if (kit::MaterialPair* pair = pairOf(world, id0, id1)) {
        pair->userData = userData;
        pair->begin = begin;
        pair->process = process;
        pair->end = end;
    }
}

float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material,
                                          const NewtonContact* contact) {
    const btManifoldPoint& point = *contact->point;
    // Positive while the bodies close in on each other.
    return -relativeVelocity(*material->manifold, point).dot(point.m_normalWorldOnB);
}
