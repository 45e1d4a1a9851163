/*
 * Does the arithmetic of the three-float vector, component by component except for the dot and
 * cross products. Lengths, rotation and bouncing are composed from those operators, so a change to
 * one of them reaches these too.
 */
#include "Vector.h"

#include <cmath>

Vector::Vector(float x, float y, float z) : x(x), y(y), z(z) {}

Vector Vector::operator*(Vector b) const {
    return Vector(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
}

float Vector::operator^(Vector b) const {
    return (x * b.x + y * b.y) + z * b.z;
}

Vector Vector::operator-(Vector b) const {
    return Vector(x - b.x, y - b.y, z - b.z);
}

Vector Vector::operator+(Vector b) const {
    return Vector(x + b.x, y + b.y, z + b.z);
}

void Vector::operator+=(Vector b) {
    x += b.x;
    y += b.y;
    z += b.z;
}

void Vector::operator-=(Vector b) {
    x -= b.x;
    y -= b.y;
    z -= b.z;
}

void Vector::operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
}

Vector Vector::operator*(float s) const {
    return Vector(x * s, y * s, z * s);
}

Vector Vector::operator/(Vector b) const {
    return Vector(x / b.x, y / b.y, z / b.z);
}

Vector Vector::operator/(float s) const {
    return Vector(x / s, y / s, z / s);
}

Vector operator*(float s, Vector a) {
    return Vector(s * a.x, s * a.y, s * a.z);
}

float Vector::LengthSqr() const {
    return (x * x + y * y) + z * z;
}

float Vector::Length() const {
    return float(std::sqrt(double(LengthSqr())));
}

// The reciprocal times each component, not a division by the length: the two can
// differ in the last bit.
Vector Vector::Unit() const {
    // A zero vector makes r infinite, and infinity times 0 leaves NaN in all three components.
    float r = 1.0f / Length();
    return r * *this;
}

float Vector::DistanceToVector(Vector b) const {
    return (*this - b).Length();
}

// Splits the offset from the centre into p along the axis, which stays, and q across it, which
// turns. The axis must have unit length and the angle is in radians. Because t is q x axis, a
// quarter turn about z takes (1, 0, 0) to (0, -1, 0).
Vector Vector::RotateAbout(float angle, Vector centre, Vector axis) const {
    Vector v = *this - centre;
    Vector p = (v ^ axis) * axis;
    Vector q = v - p;
    Vector t = q * axis;
    float c = float(std::cos(double(angle)));
    float s = float(std::sin(double(angle)));
    return ((c * q + s * t) + p) + centre;
}

// The normal must have unit length. With normal (0, 0, 1), restitution 0.5 and retention 0.9, (3,
// 0, -4) becomes (2.7, 0, 2).
Vector Vector::Bounce(Vector normal, float restitution, float retention) const {
    Vector n = (*this ^ normal) * normal;
    Vector t = *this - n;
    return (-restitution) * n + retention * t;
}

const Vector zeroVector(0, 0, 0);
const Vector x(1, 0, 0);
const Vector y(0, 1, 0);
const Vector z(0, 0, 1);
const Vector xy(1, 1, 0);
const Vector xz(1, 0, 1);
const Vector yz(0, 1, 1);
const Vector xyz(1, 1, 1);
