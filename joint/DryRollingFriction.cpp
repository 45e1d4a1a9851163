/*
 * The constructor multiplies the body's Ixx by the radius once, and SubmitConstrainst turns that
 * product into the torque limit of one row along the current spin. A slow spin adds no row: the
 * body's omega is overwritten instead.
 */
#include "joint/DryRollingFriction.h"

#include <cmath>

#include "physics/dVector.h"

DryRollingFriction::DryRollingFriction(const NewtonBody* child, float radius, float coefficient)
    : NewtonCustomJoint(1, child, nullptr) {
    float mass, Ixx, Iyy, Izz;
    NewtonBodyGetMassMatrix(childBody, &mass, &Ixx, &Iyy, &Izz);
    this->coefficient = coefficient;
    inertiaTimesRadius = Ixx * radius;
}

DryRollingFriction::~DryRollingFriction() = default;

void DryRollingFriction::SubmitConstrainst() {
    dVector omega;
    NewtonBodyGetOmega(childBody, &omega[0]);
    float magnitude = std::sqrt(omega % omega);
    if (magnitude > 0.1f) {
        float invMagnitude = 1.0f / magnitude;
        dVector pin = omega.Scale(invMagnitude);
        NewtonUserJointAddAngularRow(userJoint, 0.0f, &pin[0]);
        float timestep = NewtonGetTimeStep(world);
        // The acceleration that would cancel the whole spin in one step: 6 rad/s over 0.01 s gives
        // -600. The torque limits below cap how much of it is reached.
        NewtonUserJointSetRowAcceleration(userJoint, -magnitude / timestep);
        float torque = inertiaTimesRadius * coefficient;
        NewtonUserJointSetRowMinimunFriction(userJoint, -torque);
        NewtonUserJointSetRowMaximunFriction(userJoint, torque);
    } else {
        dVector damped = omega.Scale(0.2f);
        NewtonBodySetOmega(childBody, &damped[0]);
    }
}
