#pragma once

#include "physics/NewtonCustomJoint.h"

// Brakes a body's spin with a bounded torque, as rolling resistance: above a
// small spin it asks the solver to stop the spin within the step, never with
// more than inertia x radius x coefficient; a slower spin is damped away.
class DryRollingFriction : public NewtonCustomJoint {
  public:
    DryRollingFriction(const NewtonBody* child, float radius, float coefficient);
    ~DryRollingFriction() override;

    void SubmitConstrainst() override;

  protected:
    float coefficient;
    float inertiaTimesRadius;
};
