/*
 * Ties a joint object to its kit joint, so that whichever goes first takes the other along exactly
 * once; the joint's user data leads the static callbacks back to the object.
 */
#include "physics/NewtonCustomJoint.h"

NewtonCustomJoint::NewtonCustomJoint(int maxDOF, const NewtonBody* child, const NewtonBody* parent)
    : maxDof(maxDOF), childBody(child), parentBody(parent), userJoint(nullptr),
      world(NewtonBodyGetWorld(child)) {
    userJoint = NewtonConstraintCreateUserJoint(world, maxDOF, submitConstraints, child, parent);
    NewtonJointSetUserData(userJoint, this);
    NewtonJointSetDestructor(userJoint, destructor);
}

NewtonCustomJoint::~NewtonCustomJoint() {
    if (!userJoint)
        return;
    // Still attached: take the kit joint down without it deleting us again.
    NewtonJointSetDestructor(userJoint, nullptr);
    NewtonDestroyJoint(world, userJoint);
}

void NewtonCustomJoint::submitConstraints(const NewtonJoint* joint) {
    static_cast<NewtonCustomJoint*>(NewtonJointGetUserData(joint))->SubmitConstrainst();
}

void NewtonCustomJoint::destructor(const NewtonJoint* joint) {
    auto* self = static_cast<NewtonCustomJoint*>(NewtonJointGetUserData(joint));
    // Cleared before the delete, so that ~NewtonCustomJoint returns early and does not destroy a
    // joint the kit is already taking down.
    self->userJoint = nullptr;
    delete self;
}
