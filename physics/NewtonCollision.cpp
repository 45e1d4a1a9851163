#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include "physics/NewtonInternal.h"

namespace {

constexpr btScalar kTreeSearchMargin = 0.01f;

// The model's faces may be wound either way, so both sides of a face count.
constexpr int kEdgeFlags = BT_TRIANGLE_CONVEX_DOUBLE_SIDED | BT_TRIANGLE_CONCAVE_DOUBLE_SIDED;

NewtonCollision* mutableCollision(const NewtonCollision* collision) {
    return const_cast<NewtonCollision*>(collision);
}

NewtonCollision* track(const NewtonWorld* handle, std::unique_ptr<NewtonCollision> collision) {
    NewtonWorld* world = const_cast<NewtonWorld*>(handle);
    collision->world = world;
    world->collisions.push_back(collision.get());
    return collision.release();
}

bool isTriangle(const btCollisionObjectWrapper* wrap) {
    return wrap->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
}

bool isSphere(const btCollisionObjectWrapper* wrap) {
    return wrap->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
}

// After the edge fix the normal may no longer join the two closest points: put
// the contact straight under the sphere's centre along the new normal, on the
// plane through the mesh's point, so that seams between flat faces are not felt.
void reprojectUnderSphere(btManifoldPoint& cp, const btCollisionObjectWrapper* sphereWrap,
                          bool sphereIsA) {
    const auto* sphere = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape());
    btScalar radius = sphere->getRadius();
    btVector3 centre = sphereWrap->getWorldTransform().getOrigin();
    // The normal points from B to A; towards the sphere when it is A.
    btVector3 outward = sphereIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    btVector3 meshPoint = sphereIsA ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
    btScalar height = (centre - meshPoint).dot(outward);
    btVector3 onSphere = centre - outward * radius;
    btVector3 onMesh = centre - outward * height;
    cp.m_distance1 = height - radius;
    cp.m_positionWorldOnA = sphereIsA ? onSphere : onMesh;
    cp.m_positionWorldOnB = sphereIsA ? onMesh : onSphere;
}

btPersistentManifold* manifoldOf(const btCollisionObject* a, const btCollisionObject* b) {
    NewtonBody* body = kit::bodyOf(a);
    if (!body)
        return nullptr;
    btDispatcher& dispatcher = body->world->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if ((manifold->getBody0() == a && manifold->getBody1() == b) ||
            (manifold->getBody0() == b && manifold->getBody1() == a))
            return manifold;
    }
    return nullptr;
}

bool sameFace(const btManifoldPoint& a, const btManifoldPoint& b) {
    return a.m_normalWorldOnB.dot(b.m_normalWorldOnB) > 0.999f;
}

// Under the sphere's centre, the points that neighbouring triangles of one face
// give coincide. Bullet matches a new point with an old one before we move it
// there, so fold it into the old one now: copies left in the manifold's four
// places would push out the point of another face (the floor, while the ball
// rolls along a wall) and let the ball drop for a step.
void foldIntoPointOfSameFace(btManifoldPoint& cp, const btCollisionObject* a,
                             const btCollisionObject* b) {
    btPersistentManifold* manifold = manifoldOf(a, b);
    if (!manifold)
        return;
    int self = -1;
    for (int i = 0; i < manifold->getNumContacts(); ++i)
        if (&manifold->getContactPoint(i) == &cp)
            self = i;
    for (int i = 0; self >= 0 && i < manifold->getNumContacts(); ++i) {
        if (i == self || !sameFace(manifold->getContactPoint(i), cp))
            continue;
        const btManifoldPoint fresh = cp;
        manifold->replaceContactPoint(fresh, i);
        manifold->removeContactPoint(self);
        return;
    }
}

bool edgeContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0,
                      int index0, const btCollisionObjectWrapper* wrap1, int partId1, int index1) {
    const btCollisionObjectWrapper* meshWrap = isTriangle(wrap1) ? wrap1 : wrap0;
    const btCollisionObjectWrapper* otherWrap = meshWrap == wrap1 ? wrap0 : wrap1;
    if (!isTriangle(meshWrap))
        return false;
    if (meshWrap == wrap1)
        btAdjustInternalEdgeContacts(cp, wrap1, wrap0, partId1, index1, kEdgeFlags);
    else
        btAdjustInternalEdgeContacts(cp, wrap0, wrap1, partId0, index0, kEdgeFlags);
    if (isSphere(otherWrap)) {
        bool sphereIsA = otherWrap == wrap0;
        reprojectUnderSphere(cp, otherWrap, sphereIsA);
        cp.m_localPointA = wrap0->getWorldTransform().invXform(cp.m_positionWorldOnA);
        cp.m_localPointB = wrap1->getWorldTransform().invXform(cp.m_positionWorldOnB);
        foldIntoPointOfSameFace(cp, wrap0->getCollisionObject(), wrap1->getCollisionObject());
    }
    return true;
}

bool finiteFace(const float* corners) {
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(corners[i]))
            return false;
    return true;
}

bool degenerate(const float* c) {
    btVector3 a(c[0], c[1], c[2]), b(c[3], c[4], c[5]), d(c[6], c[7], c[8]);
    return (b - a).cross(d - a).length2() <= SIMD_EPSILON * SIMD_EPSILON;
}

void buildTreeShape(NewtonCollision& tree) {
    int faceCount = static_cast<int>(tree.faceAttributes.size());
    tree.indices.clear();
    for (int face = 0; face < faceCount; ++face) {
        const float* corners = &tree.faceVertices[static_cast<size_t>(face) * 9];
        // Such faces cannot be touched and would spoil the edge data of their neighbours.
        if (!finiteFace(corners) || degenerate(corners))
            continue;
        for (int k = 0; k < 3; ++k)
            tree.indices.push_back(face * 3 + k);
    }
    int triangles = static_cast<int>(tree.indices.size() / 3);
    if (triangles < faceCount)
        kit::log("Physics: %d of %d faces of a tree collision are flat or broken and left out",
                 faceCount - triangles, faceCount);
    if (triangles == 0)
        return; // stays an empty shape: Bullet builds no hierarchy over nothing
    tree.mesh = std::make_unique<btTriangleIndexVertexArray>(
        triangles, tree.indices.data(), 3 * static_cast<int>(sizeof(int)), faceCount * 3,
        tree.faceVertices.data(), 3 * static_cast<int>(sizeof(float)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(tree.mesh.get(), true);
    // Widens the search for faces near a body. Without it a ball resting exactly
    // on a floor falls outside the floor's flat box and loses that contact.
    shape->setMargin(kTreeSearchMargin);
    tree.edgeInfo = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shape.get(), tree.edgeInfo.get());
    tree.shape = std::move(shape);
}

// Bodies made on the tree before its build ended move onto the finished shape.
void moveBodiesOntoShape(NewtonCollision& tree, btCollisionShape* old) {
    for (auto& body : tree.world->bodies) {
        if (body->collision != &tree || body->rigid->getCollisionShape() != old)
            continue;
        tree.world->dynamics->removeRigidBody(body->rigid.get());
        body->rigid->setCollisionShape(tree.shape.get());
        tree.world->dynamics->addRigidBody(body->rigid.get());
    }
}

// On a sphere, points of one normal now coincide: keep the newest of them, so
// that an old one cannot take the place of a contact on another face.
void dropRepeatedContacts(btPersistentManifold& manifold) {
    for (int i = manifold.getNumContacts() - 1; i >= 0; --i) {
        const btManifoldPoint& cp = manifold.getContactPoint(i);
        for (int j = 0; j < manifold.getNumContacts(); ++j) {
            const btManifoldPoint& other = manifold.getContactPoint(j);
            bool newer = other.getLifeTime() < cp.getLifeTime() ||
                         (other.getLifeTime() == cp.getLifeTime() && j < i);
            if (j != i && newer && sameFace(other, cp)) {
                manifold.removeContactPoint(i);
                break;
            }
        }
    }
}

} // namespace

namespace kit {

void refreshSphereContacts(btPersistentManifold& manifold) {
    const btCollisionObject* a = manifold.getBody0();
    const btCollisionObject* b = manifold.getBody1();
    bool sphereIsA = a->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
                     b->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
    bool sphereIsB = b->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
                     a->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
    if (!sphereIsA && !sphereIsB)
        return;
    const btCollisionObject* sphereObject = sphereIsA ? a : b;
    const auto* sphere = static_cast<const btSphereShape*>(sphereObject->getCollisionShape());
    const btTransform& pose = sphereObject->getWorldTransform();
    btVector3 centre = pose.getOrigin();
    for (int i = 0; i < manifold.getNumContacts(); ++i) {
        btManifoldPoint& cp = manifold.getContactPoint(i);
        btVector3 outward = sphereIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        btVector3 meshPoint = sphereIsA ? cp.m_positionWorldOnB : cp.m_positionWorldOnA;
        btVector3 onSphere = centre - outward * sphere->getRadius();
        cp.m_distance1 = (centre - meshPoint).dot(outward) - sphere->getRadius();
        if (sphereIsA) {
            cp.m_positionWorldOnA = onSphere;
            cp.m_localPointA = pose.invXform(onSphere);
        } else {
            cp.m_positionWorldOnB = onSphere;
            cp.m_localPointB = pose.invXform(onSphere);
        }
    }
    dropRepeatedContacts(manifold);
}

void installEdgeContactHook() {
    gContactAddedCallback = edgeContactAdded;
}

void releaseCollision(NewtonCollision* collision) {
    if (--collision->references > 0)
        return;
    auto& list = collision->world->collisions;
    std::erase(list, collision);
    delete collision;
}

} // namespace kit

NewtonCollision* NewtonCreateSphere(const NewtonWorld* world, float radiusX, float radiusY,
                                    float radiusZ, const float* offsetMatrix) {
    auto collision = std::make_unique<NewtonCollision>();
    collision->kind = NewtonCollision::Kind::sphere;
    std::unique_ptr<btCollisionShape> shape;
    if (radiusX == radiusY && radiusX == radiusZ) {
        shape = std::make_unique<btSphereShape>(radiusX);
    } else {
        btVector3 centre(0, 0, 0);
        btScalar unit = 1.0f;
        shape = std::make_unique<btMultiSphereShape>(&centre, &unit, 1);
        shape->setLocalScaling(btVector3(radiusX, radiusY, radiusZ));
    }
    if (offsetMatrix) {
        btTransform offset;
        offset.setFromOpenGLMatrix(offsetMatrix);
        auto compound = std::make_unique<btCompoundShape>();
        compound->addChildShape(offset, shape.get());
        collision->child = std::move(shape);
        shape = std::move(compound);
    }
    collision->shape = std::move(shape);
    return track(world, std::move(collision));
}

NewtonCollision* NewtonCreateTreeCollision(const NewtonWorld* world,
                                           NewtonTreeCollisionCallback userCallback) {
    auto collision = std::make_unique<NewtonCollision>();
    collision->kind = NewtonCollision::Kind::tree;
    collision->treeCallback = userCallback;
    collision->shape = std::make_unique<btEmptyShape>();
    return track(world, std::move(collision));
}

void NewtonTreeCollisionBeginBuild(const NewtonCollision* handle) {
    NewtonCollision* tree = mutableCollision(handle);
    if (tree->kind != NewtonCollision::Kind::tree || tree->built) {
        kit::log("Physics: a tree collision can only be built once");
        return;
    }
    tree->building = true;
    tree->faceVertices.clear();
    tree->faceAttributes.clear();
}

void NewtonTreeCollisionAddFace(const NewtonCollision* handle, int vertexCount,
                                const float* vertexPtr, int strideInBytes, int faceAttribute) {
    NewtonCollision* tree = mutableCollision(handle);
    if (!tree->building) {
        kit::log("Physics: ignored a face added outside a tree collision's build");
        return;
    }
    if (vertexCount < 3 || !vertexPtr || strideInBytes < static_cast<int>(3 * sizeof(float))) {
        kit::log("Physics: ignored a tree face of %d corners %d bytes apart", vertexCount,
                 strideInBytes);
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(vertexPtr);
    auto corner = [&](int k, float* out) {
        std::memcpy(out, bytes + static_cast<size_t>(k) * static_cast<size_t>(strideInBytes),
                    3 * sizeof(float));
    };
    // A polygon becomes a fan of triangles around its first corner.
    for (int k = 1; k + 1 < vertexCount; ++k) {
        float triangle[9];
        corner(0, triangle);
        corner(k, triangle + 3);
        corner(k + 1, triangle + 6);
        tree->faceVertices.insert(tree->faceVertices.end(), triangle, triangle + 9);
        tree->faceAttributes.push_back(faceAttribute);
    }
}

void NewtonTreeCollisionEndBuild(const NewtonCollision* handle, int) {
    NewtonCollision* tree = mutableCollision(handle);
    if (!tree->building) {
        kit::log("Physics: a tree collision's build ended without a beginning");
        return;
    }
    tree->building = false;
    tree->built = true;
    // The empty shape stays alive until every body has left it.
    tree->child = std::move(tree->shape);
    buildTreeShape(*tree);
    if (!tree->shape)
        tree->shape = std::move(tree->child);
    else
        moveBodiesOntoShape(*tree, tree->child.get());
}

void NewtonReleaseCollision(const NewtonWorld*, const NewtonCollision* collision) {
    kit::releaseCollision(mutableCollision(collision));
}
