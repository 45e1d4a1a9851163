#pragma once

// The kit's four-float vector. Only the first three components take part in
// the products; the kit reads and writes them through the address of [0].
class dVector {
  public:
    dVector() = default;
    dVector(float x, float y, float z, float w = 1.0f) : v{x, y, z, w} {}

    float& operator[](int i) { return v[i]; }
    const float& operator[](int i) const { return v[i]; }

    // A copy with x, y and z multiplied by s; w is kept.
    dVector Scale(float s) const { return dVector(v[0] * s, v[1] * s, v[2] * s, v[3]); }

    // Dot product of x, y and z.
    float operator%(const dVector& other) const {
        return v[0] * other.v[0] + v[1] * other.v[1] + v[2] * other.v[2];
    }

  private:
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
