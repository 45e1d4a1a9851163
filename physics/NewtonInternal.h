#pragma once

// What stands behind the kit's opaque handles. Only the kit's own sources and
// its tests include this.

#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include "physics/Newton.h"

namespace kit {

class DynamicsWorld;
class UserConstraint;

// One line on the error stream, the kit's only way of reporting misuse.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Contact behaviour of a pair of material groups.
struct MaterialPair {
    float staticFriction = 0.9f;
    float kineticFriction = 0.5f;
    float elasticity = 0.4f;
    float softness = 0.1f;
    void* userData = nullptr;
    NewtonContactBegin begin = nullptr;
    NewtonContactProcess process = nullptr;
    NewtonContactEnd end = nullptr;
};

constexpr int kDefaultGroupId = 0;

// The world always advances in steps of this length; what an update leaves over
// is carried to the next one. The game's friction and damping constants were
// made for one step per 60 Hz frame.
constexpr float kFixedStep = 1.0f / 60.0f;
// An update longer than this is cut to it, so a stalled frame cannot make the
// next one stall longer.
constexpr float kLongestUpdate = 1.0f;
// Room for the longest update plus a step's worth carried over from the last.
constexpr int kMaxStepsPerUpdate = 61;

// Receives the pose Bullet interpolates between the last two steps, which is
// what the body's transform callback reports.
class DrawnPose : public btMotionState {
  public:
    void getWorldTransform(btTransform& pose) const override { pose = drawn; }
    void setWorldTransform(const btTransform& pose) override { drawn = pose; }

    btTransform drawn = btTransform::getIdentity();
    btTransform reported = btTransform::getIdentity();
};

} // namespace kit

struct NewtonCollision {
    enum class Kind { sphere, tree };

    NewtonWorld* world = nullptr;
    Kind kind = Kind::sphere;
    int references = 1;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> child; // the offset shape inside a compound

    // Tree only: the faces as handed over, three corners of x, y, z each.
    std::vector<float> faceVertices;
    std::vector<int> faceAttributes;
    std::vector<int> indices; // triangles that take part in collisions
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    NewtonTreeCollisionCallback treeCallback = nullptr;
    bool building = false;
    bool built = false;
};

struct NewtonBody {
    NewtonWorld* world = nullptr;
    NewtonCollision* collision = nullptr;
    kit::DrawnPose motion; // before the rigid body, which reads it when made
    std::unique_ptr<btRigidBody> rigid;
    float mass = 0.0f;
    float inertia[3] = {0.0f, 0.0f, 0.0f};
    NewtonApplyForceAndTorque forceCallback = nullptr;
    NewtonSetTransform transformCallback = nullptr;
};

struct NewtonJointRow {
    btVector3 axis{0, 0, 0};
    float relativeAngle = 0.0f;
    float acceleration = 0.0f;
    bool accelerationSet = false;
    float minFriction = 0.0f;
    float maxFriction = 0.0f;
};

struct NewtonJoint {
    NewtonWorld* world = nullptr;
    NewtonBody* child = nullptr;
    NewtonBody* parent = nullptr;
    NewtonUserBilateralCallBack submit = nullptr;
    NewtonConstraintDestructor destructor = nullptr;
    void* userData = nullptr;
    std::vector<NewtonJointRow> rows; // capacity fixed at the maximum row count
    int rowCount = 0;
    std::unique_ptr<kit::UserConstraint> constraint;

    NewtonJoint();
    ~NewtonJoint();
};

// Handed to contact callbacks: the pair being processed.
struct NewtonMaterial {
    const kit::MaterialPair* pair = nullptr;
    const btPersistentManifold* manifold = nullptr;
};

struct NewtonContact {
    const btManifoldPoint* point = nullptr;
};

struct NewtonWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<kit::DynamicsWorld> dynamics;

    std::vector<std::unique_ptr<NewtonBody>> bodies;
    std::vector<std::unique_ptr<NewtonJoint>> joints;
    std::vector<NewtonCollision*> collisions; // every live shape made in this world
    kit::MaterialPair defaultPair;
    bool warnedLongUpdate = false; // each misuse is reported once per world
    bool warnedBadUpdate = false;

    NewtonWorld();
    ~NewtonWorld();
};

namespace kit {

// Bullet's world, with the game's contact rules applied before each solve and
// the bodies' forces and the joints' rows asked for before each fixed step.
class DynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    explicit DynamicsWorld(NewtonWorld& owner);
    void solveConstraints(btContactSolverInfo& solverInfo) override;

  private:
    NewtonWorld& owner;
};

// Applies the pair's friction, elasticity and softness to the world's contacts
// and runs its contact callbacks, dropping the contacts they refuse.
void processContacts(NewtonWorld& world);

// Asks each joint for this step's rows.
void submitJointRows(NewtonWorld& world);

// Drops a joint's constraint and record; runs its destructor callback first.
void destroyJoint(NewtonWorld& world, NewtonJoint* joint);

// Takes one reference; deletes the shape when the last one goes.
void releaseCollision(NewtonCollision* collision);

// A rolling sphere carries its old contact points round with it; put them back
// under its centre, keeping their points on the mesh.
void refreshSphereContacts(btPersistentManifold& manifold);

// Installs the contact-added hook that keeps spheres from bumping on seams.
void installEdgeContactHook();

inline NewtonBody* bodyOf(const btCollisionObject* object) {
    return static_cast<NewtonBody*>(object->getUserPointer());
}

} // namespace kit
