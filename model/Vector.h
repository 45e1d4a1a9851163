#pragma once

// Three-component vector of the model code. The fourth float rides along with
// every copy but no operation reads it or gives it a value.
struct Vector {
    float x, y, z, w;

    Vector() {}
    Vector(float x, float y, float z);

    Vector operator*(Vector b) const; // cross product
    float operator^(Vector b) const;  // dot product
    Vector operator-(Vector b) const;
    Vector operator+(Vector b) const;
    void operator+=(Vector b);
    void operator-=(Vector b);
    void operator*=(float s);
    Vector operator*(float s) const;
    Vector operator/(Vector b) const;
    Vector operator/(float s) const;

    float Length() const;
    float LengthSqr() const;
    Vector Unit() const;
    float DistanceToVector(Vector b) const;
    Vector RotateAbout(float angle, Vector centre, Vector axis) const;
    Vector Bounce(Vector normal, float restitution, float retention) const;
};

Vector operator*(float s, Vector a);

struct Matrix {
    float m[16];
    Matrix() {}
};

extern const Vector zeroVector;
extern const Vector x;
extern const Vector y;
extern const Vector z;
extern const Vector xy;
extern const Vector xz;
extern const Vector yz;
extern const Vector xyz;
