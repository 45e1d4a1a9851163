#pragma once

// Double-precision 4x4 matrix acting on columns, rows stored one after another.
struct vec4 {
    double n[4];
    double& operator[](int i) { return n[i]; }
    double operator[](int i) const { return n[i]; }
};

class mat4 {
  public:
    vec4 v[4]; // the rows

    mat4(); // the identity
    mat4(double a00, double a01, double a02, double a03, double a10, double a11, double a12,
         double a13, double a20, double a21, double a22, double a23, double a30, double a31,
         double a32, double a33);

    static mat4 identity() { return mat4(); }

    vec4& operator[](int r) { return v[r]; }
    const vec4& operator[](int r) const { return v[r]; }

    // Gauss-Jordan elimination with partial pivoting.
    mat4 inverse() const;
};

vec4 operator*(const mat4& m, const vec4& column);
