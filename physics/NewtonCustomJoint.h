#pragma once

#include "physics/Newton.h"

// Base of the game's own joints: binds itself to a kit user joint on the body's
// world, which then calls SubmitConstrainst() in every step. The kit deletes the
// object when it destroys the joint; deleting the object first destroys the joint.
class NewtonCustomJoint {
  public:
    NewtonCustomJoint(int maxDOF, const NewtonBody* child, const NewtonBody* parent);
    virtual ~NewtonCustomJoint();
    NewtonCustomJoint(const NewtonCustomJoint&) = delete;
    NewtonCustomJoint& operator=(const NewtonCustomJoint&) = delete;

    virtual void SubmitConstrainst() = 0;

  protected:
    int maxDof;
    const NewtonBody* childBody;
    const NewtonBody* parentBody;
    const NewtonJoint* userJoint;
    const NewtonWorld* world;

  private:
    static void submitConstraints(const NewtonJoint* joint);
    static void destructor(const NewtonJoint* joint);
};
