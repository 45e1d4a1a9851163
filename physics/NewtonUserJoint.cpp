/*
 * Lets a callback rebuild a joint's rows at each simulation step and hands them to Bullet as a
 * constraint. Before a step is solved, submitJointRows empties each joint and runs its callback,
 * which adds angular rows and then adjusts the one added last. Later in the same step Bullet asks
 * the joint's constraint for the row count and the row contents, both read from the joint itself.
 * A value setter therefore has to follow the add call it belongs to.
 */
#include <algorithm>
#include <limits>

#include "physics/NewtonInternal.h"

namespace kit {

// A user joint's rows as Bullet solves them. The rows are those the joint
// submitted for this step; their friction limits are torques, which Bullet
// takes as impulses over the step.
class UserConstraint : public btTypedConstraint {
  public:
    UserConstraint(NewtonJoint& joint, btRigidBody& child)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, child), joint(joint) {}
    UserConstraint(NewtonJoint& joint, btRigidBody& child, btRigidBody& parent)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, child, parent), joint(joint) {}

    void getInfo1(btConstraintInfo1* info) override {
        info->m_numConstraintRows = joint.rowCount;
        info->nub = 0;
    }

    // Row i starts at i * rowskip in Bullet's shared arrays. The step length h is the inverse of
    // fps, so 100 steps a second give 0.01 s.
    void getInfo2(btConstraintInfo2* info) override {
        btScalar h = 1.0f / info->fps;
        for (int i = 0; i < joint.rowCount; ++i)
            fillRow(joint.rows[static_cast<size_t>(i)], *info, i * info->rowskip, h);
    }

    // The base class declares both as pure virtual. Settings come through the rows instead, so
    // writes are ignored and reads give 0.
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

  private:
    btScalar spinAlong(const btVector3& axis) const {
        btScalar spin = m_rbA.getAngularVelocity().dot(axis);
        // Without a parent the child's spin is measured against the world.
        if (joint.parent)
            spin -= m_rbB.getAngularVelocity().dot(axis);
        return spin;
    }

    // Turns one row into a target velocity and impulse limits. With h = 0.01, an angle of 0.1 and
    // no set acceleration, the spin cancels out and the target is -0.1 / 0.01 = -10 rad/s, which
    // closes the angle in one step. With a set acceleration of 50 and a spin of 2, the target is
    // 2.5.
    void fillRow(const NewtonJointRow& row, btConstraintInfo2& info, int at, btScalar h) {
        for (int k = 0; k < 3; ++k) {
            info.m_J1angularAxis[at + k] = row.axis[k];
            if (info.m_J2angularAxis)
                info.m_J2angularAxis[at + k] = -row.axis[k];
        }
        btScalar spin = spinAlong(row.axis);
        btScalar acceleration = row.accelerationSet
                                    ? row.acceleration
                                    : (-row.relativeAngle / h - spin) / h; // close the angle
        // The solver drives the row's velocity to this value by the end of the step.
        info.m_constraintError[at] = spin + acceleration * h;
        info.m_lowerLimit[at] = row.minFriction * h;
        info.m_upperLimit[at] = row.maxFriction * h;
    }

    // The joint owns this constraint and sits on the heap, so the reference holds for the
    // constraint's whole life.
    NewtonJoint& joint;
};

} // namespace kit

NewtonJoint::NewtonJoint() = default;
NewtonJoint::~NewtonJoint() = default;

namespace kit {

void submitJointRows(NewtonWorld& world) {
    for (auto& joint : world.joints) {
        // Rows last one step. A joint that has no callback, or whose callback adds nothing, leaves
        // its bodies free.
        joint->rowCount = 0;
        if (joint->submit)
            joint->submit(joint.get());
    }
}

// The constraint leaves the dynamics world while it still exists, then the destructor callback
// sees an intact joint. The erase frees joint and constraint together, so the pointer is dead
// afterwards.
void destroyJoint(NewtonWorld& world, NewtonJoint* joint) {
    world.dynamics->removeConstraint(joint->constraint.get());
    if (joint->destructor)
        joint->destructor(joint);
    std::erase_if(world.joints, [joint](const auto& held) { return held.get() == joint; });
}

} // namespace kit

namespace {

// The interface passes joints as const, but they are created non-const, so casting that away is
// well defined.
NewtonJoint* mutableJoint(const NewtonJoint* joint) {
    return const_cast<NewtonJoint*>(joint);
}

// The row added last, or null after a log line when this step has none yet; the setters then
// change nothing.
NewtonJointRow* currentRow(const NewtonJoint* joint) {
    if (joint->rowCount == 0) {
        kit::log("Physics: a joint set a row value before adding a row");
        return nullptr;
    }
    return &mutableJoint(joint)->rows[static_cast<size_t>(joint->rowCount - 1)];
}

} // namespace

NewtonJoint* NewtonConstraintCreateUserJoint(const NewtonWorld* handle, int maxDOF,
                                             NewtonUserBilateralCallBack submitConstraints,
                                             const NewtonBody* childBody,
                                             const NewtonBody* parentBody) {
    NewtonWorld* world = const_cast<NewtonWorld*>(handle);
    auto joint = std::make_unique<NewtonJoint>();
    joint->world = world;
    joint->child = const_cast<NewtonBody*>(childBody);
    joint->parent = const_cast<NewtonBody*>(parentBody);
    joint->submit = submitConstraints;
    // The row array gets its final size here: a maxDOF of 9 gives 6 rows and -2 gives none. The
    // child must not be null, while a null parent ties the joint to the world.
    joint->rows.resize(static_cast<size_t>(std::clamp(maxDOF, 0, 6)));
    btRigidBody& child = *joint->child->rigid;
    if (joint->parent)
        joint->constraint =
            std::make_unique<kit::UserConstraint>(*joint, child, *joint->parent->rigid);
    else
        joint->constraint = std::make_unique<kit::UserConstraint>(*joint, child);
    world->dynamics->addConstraint(joint->constraint.get());
    // Moving the unique_ptr leaves the joint at its address, so the constraint's reference and the
    // returned handle stay valid.
    world->joints.push_back(std::move(joint));
    return world->joints.back().get();
}

void NewtonUserJointAddAngularRow(const NewtonJoint* handle, float relativeAngle,
                                  const float* pin) {
    NewtonJoint* joint = mutableJoint(handle);
    if (joint->rowCount >= static_cast<int>(joint->rows.size())) {
        kit::log("Physics: a joint added more rows than its %d",
                 static_cast<int>(joint->rows.size()));
        return;
    }
    NewtonJointRow& row = joint->rows[static_cast<size_t>(joint->rowCount++)];
    // The slot is reused from step to step, so an acceleration set earlier must be wiped.
    row = NewtonJointRow{};
    row.axis = btVector3(pin[0], pin[1], pin[2]);
    row.relativeAngle = relativeAngle;
    // Until a setter narrows them, the limits are infinite and the row applies whatever torque its
    // target needs.
    row.minFriction = -std::numeric_limits<float>::infinity();
    row.maxFriction = std::numeric_limits<float>::infinity();
}

// The flag tells a set 0 from no value at all: 0 keeps the current spin, while an unset row closes
// its angle.
void NewtonUserJointSetRowAcceleration(const NewtonJoint* joint, float acceleration) {
    if (NewtonJointRow* row = currentRow(joint)) {
        row->acceleration = acceleration;
        row->accelerationSet = true;
    }
}

// The sign is kept, so a row that resists both ways needs a negative minimum. Limits of -50 and 50
// with a step of 0.01 s allow impulses from -0.5 to 0.5.
void NewtonUserJointSetRowMinimunFriction(const NewtonJoint* joint, float friction) {
    if (NewtonJointRow* row = currentRow(joint))
        row->minFriction = friction;
}

void NewtonUserJointSetRowMaximunFriction(const NewtonJoint* joint, float friction) {
    if (NewtonJointRow* row = currentRow(joint))
        row->maxFriction = friction;
}

void NewtonJointSetUserData(const NewtonJoint* joint, void* userData) {
    mutableJoint(joint)->userData = userData;
}

void* NewtonJointGetUserData(const NewtonJoint* joint) {
    return joint->userData;
}

// destroyJoint runs this callback, also for joints still alive when the world is destroyed.
void NewtonJointSetDestructor(const NewtonJoint* joint, NewtonConstraintDestructor destructor) {
    mutableJoint(joint)->destructor = destructor;
}

void NewtonDestroyJoint(const NewtonWorld* world, const NewtonJoint* joint) {
    kit::destroyJoint(*const_cast<NewtonWorld*>(world), mutableJoint(joint));
}
