/*
 * Declares a C-style interface to a rigid-body simulation, built on opaque handles and callbacks.
 * A world comes first; collisions, bodies and joints are created from it, a body taking a
 * collision and a user joint a child and a parent body. Contact behaviour is set for pairs of
 * material group ids, and NewtonUpdate takes the time step. Setters accept const handles too, so
 * const on a handle does not promise that the object stays unchanged.
 */
#pragma once

// The physics kit the game is written against, implemented on Bullet.
// Vectors are three floats passed by the address of the first; matrices are
// sixteen floats in four rows (three axes, then the position at 12, 13, 14).

#include <cstddef>

// Declared without a body, so callers can hold and pass pointers but cannot create, copy or look
// into these objects.
struct NewtonWorld;
struct NewtonBody;
struct NewtonCollision;
struct NewtonJoint;
struct NewtonMaterial;
struct NewtonContact;

// The matching free function is given the block's size along with its address, so an allocator can
// work without storing sizes itself.
typedef void* (*NewtonAllocMemory)(int sizeInBytes);
typedef void (*NewtonFreeMemory)(void* ptr, int sizeInBytes);

typedef void (*NewtonApplyForceAndTorque)(const NewtonBody* body);
typedef void (*NewtonSetTransform)(const NewtonBody* body, const float* matrix);
// The stride counts bytes, not floats: the vertex for index i starts i * vertexStrideInBytes bytes
// after the first, so index 2 with a stride of 12 lies at byte 24.
typedef void (*NewtonTreeCollisionCallback)(const NewtonBody* bodyWithTreeCollision,
                                            const NewtonBody* body, const float* vertex,
                                            int vertexStrideInBytes, int indexCount,
                                            const int* indexArray);
// Of the three contact callbacks this one alone receives the bodies. Whatever the process and end
// callbacks need to know about them has to be kept from here.
typedef int (*NewtonContactBegin)(const NewtonMaterial* material, const NewtonBody* body0,
                                  const NewtonBody* body1);
typedef int (*NewtonContactProcess)(const NewtonMaterial* material, const NewtonContact* contact);
typedef void (*NewtonContactEnd)(const NewtonMaterial* material);
typedef void (*NewtonUserBilateralCallBack)(const NewtonJoint* userJoint);
typedef void (*NewtonConstraintDestructor)(const NewtonJoint* me);

// World
NewtonWorld* NewtonCreate(NewtonAllocMemory malloc, NewtonFreeMemory mfree);
void NewtonDestroy(const NewtonWorld* world);
void NewtonUpdate(const NewtonWorld* world, float timestep);
float NewtonGetTimeStep(const NewtonWorld* world);
void NewtonWorldUnfreezeBody(const NewtonWorld* world, const NewtonBody* body);

// Materials
int NewtonMaterialGetDefaultGroupID(const NewtonWorld* world);
// These settings belong to a pair of groups, not to one group, so both ids are needed even when a
// group meets itself.
void NewtonMaterialSetDefaultFriction(const NewtonWorld* world, int id0, int id1,
                                      float staticFriction, float kineticFriction);
void NewtonMaterialSetDefaultElasticity(const NewtonWorld* world, int id0, int id1,
                                        float elasticCoef);
void NewtonMaterialSetDefaultSoftness(const NewtonWorld* world, int id0, int id1,
                                      float softnessCoef);
void NewtonMaterialSetCollisionCallback(const NewtonWorld* world, int id0, int id1, void* userData,
                                        NewtonContactBegin begin, NewtonContactProcess process,
                                        NewtonContactEnd end);
// Takes a contact, which the process callback is handed, so that callback is the place to ask.
float NewtonMaterialGetContactNormalSpeed(const NewtonMaterial* material,
                                          const NewtonContact* contact);

// Collisions
NewtonCollision* NewtonCreateSphere(const NewtonWorld* world, float radiusX, float radiusY,
                                    float radiusZ, const float* offsetMatrix);
NewtonCollision* NewtonCreateTreeCollision(const NewtonWorld* world,
                                           NewtonTreeCollisionCallback userCallback);
// Faces go in between begin and end: create the tree, begin, add each face, then end. OBJModel
// builds its tree in this order and passes 0 for optimize.
void NewtonTreeCollisionBeginBuild(const NewtonCollision* treeCollision);
// Packed triangles use a vertexCount of 3 and a stride of 12, covering nine floats. Vertices
// stored with a fourth float need 16.
void NewtonTreeCollisionAddFace(const NewtonCollision* treeCollision, int vertexCount,
                                const float* vertexPtr, int strideInBytes, int faceAttribute);
void NewtonTreeCollisionEndBuild(const NewtonCollision* treeCollision, int optimize);
void NewtonReleaseCollision(const NewtonWorld* world, const NewtonCollision* collision);

// Bodies
NewtonBody* NewtonCreateBody(const NewtonWorld* world, const NewtonCollision* collision);
// Inertia is given as its three diagonal terms; there is no place for products of inertia.
void NewtonBodySetMassMatrix(const NewtonBody* body, float mass, float Ixx, float Iyy, float Izz);
void NewtonBodyGetMassMatrix(const NewtonBody* body, float* mass, float* Ixx, float* Iyy,
                             float* Izz);
void NewtonBodySetMatrix(const NewtonBody* body, const float* matrix);
// The caller provides room for all sixteen floats, even when it wants just the position at 12 to
// 14.
void NewtonBodyGetMatrix(const NewtonBody* body, float* matrix);
void NewtonBodySetForceAndTorqueCallback(const NewtonBody* body,
                                         NewtonApplyForceAndTorque callback);
void NewtonBodySetTransformCallback(const NewtonBody* body, NewtonSetTransform callback);
void NewtonBodySetAutoFreeze(const NewtonBody* body, int state);
void NewtonBodyAddForce(const NewtonBody* body, const float* force);
void NewtonBodyGetOmega(const NewtonBody* body, float* omega);
void NewtonBodySetOmega(const NewtonBody* body, const float* omega);
void NewtonBodyGetVelocity(const NewtonBody* body, float* velocity);
void NewtonBodySetVelocity(const NewtonBody* body, const float* velocity);
// Linear damping is a single number, while angular damping is read through a pointer to three.
void NewtonBodySetLinearDamping(const NewtonBody* body, float linearDamp);
void NewtonBodySetAngularDamping(const NewtonBody* body, const float* angularDamp);
// Gives a callback that received only a body the way to its world, and from there to
// NewtonGetTimeStep.
const NewtonWorld* NewtonBodyGetWorld(const NewtonBody* body);

// User joints
NewtonJoint* NewtonConstraintCreateUserJoint(const NewtonWorld* world, int maxDOF,
                                             NewtonUserBilateralCallBack submitConstraints,
                                             const NewtonBody* childBody,
                                             const NewtonBody* parentBody);
void NewtonUserJointAddAngularRow(const NewtonJoint* joint, float relativeAngle, const float* pin);
// The row setters carry no row number, so the order of calls ties them to a row: add the row
// first, then set its acceleration and friction limits.
void NewtonUserJointSetRowAcceleration(const NewtonJoint* joint, float acceleration);
void NewtonUserJointSetRowMinimunFriction(const NewtonJoint* joint, float friction);
void NewtonUserJointSetRowMaximunFriction(const NewtonJoint* joint, float friction);
void NewtonJointSetUserData(const NewtonJoint* joint, void* userData);
void* NewtonJointGetUserData(const NewtonJoint* joint);
// The destructor receives the joint, not the user data, so code that frees the data fetches it
// with NewtonJointGetUserData.
void NewtonJointSetDestructor(const NewtonJoint* joint, NewtonConstraintDestructor destructor);
void NewtonDestroyJoint(const NewtonWorld* world, const NewtonJoint* joint);
