#pragma once

// Small worlds for the kit's tests: a flat or sloped triangle grid and a ball
// pulled by a gravity the test chooses.

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/Newton.h"

namespace physics_test {

// The pull of every ball made by makeBall, read in each force callback.
inline float gravity[3] = {0.0f, 0.0f, -9.8f};

inline void applyGravity(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    float force[3] = {mass * gravity[0], mass * gravity[1], mass * gravity[2]};
    NewtonBodyAddForce(body, force);
}

inline void translation(float* matrix, float x, float y, float z) {
    for (int i = 0; i < 16; ++i)
        matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    matrix[12] = x;
    matrix[13] = y;
    matrix[14] = z;
}

// A square grid of cells x cells, each split into two triangles, centred on
// the origin in the plane z = x * slope. Wound counter-clockwise seen from +z
// unless flipped.
inline NewtonCollision* gridTree(const NewtonWorld* world, int cells, float size,
                                 float slope = 0.0f, bool flipped = false) {
    NewtonCollision* tree = NewtonCreateTreeCollision(world, nullptr);
    NewtonTreeCollisionBeginBuild(tree);
    int id = NewtonMaterialGetDefaultGroupID(world);
    float step = size / static_cast<float>(cells);
    auto corner = [&](int i, int j, float* out) {
        out[0] = -size / 2 + static_cast<float>(i) * step;
        out[1] = -size / 2 + static_cast<float>(j) * step;
        out[2] = out[0] * slope;
    };
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            float a[9], b[9];
            corner(i, j, a);
            corner(i + 1, j, a + 3);
            corner(i + 1, j + 1, a + 6);
            corner(i, j, b);
            corner(i + 1, j + 1, b + 3);
            corner(i, j + 1, b + 6);
            if (flipped) {
                for (float* t : {a, b})
                    for (int k = 0; k < 3; ++k)
                        std::swap(t[3 + k], t[6 + k]);
            }
            NewtonTreeCollisionAddFace(tree, 3, a, 12, id);
            NewtonTreeCollisionAddFace(tree, 3, b, 12, id);
        }
    }
    NewtonTreeCollisionEndBuild(tree, 0);
    return tree;
}

inline NewtonBody* staticBody(const NewtonWorld* world, NewtonCollision* shape) {
    NewtonBody* body = NewtonCreateBody(world, shape);
    NewtonReleaseCollision(world, shape);
    return body;
}

// A solid ball that never sleeps, pulled by `gravity`.
inline NewtonBody* makeBall(const NewtonWorld* world, float radius, float x, float y, float z,
                            float mass = 4.0f) {
    NewtonCollision* sphere = NewtonCreateSphere(world, radius, radius, radius, nullptr);
    NewtonBody* ball = staticBody(world, sphere);
    float inertia = 0.4f * mass * radius * radius;
    NewtonBodySetMassMatrix(ball, mass, inertia, inertia, inertia);
    float matrix[16];
    translation(matrix, x, y, z);
    NewtonBodySetMatrix(ball, matrix);
    NewtonBodySetForceAndTorqueCallback(ball, applyGravity);
    NewtonBodySetAutoFreeze(ball, 0);
    return ball;
}

inline std::vector<float> position(const NewtonBody* body) {
    float m[16];
    NewtonBodyGetMatrix(body, m);
    return {m[12], m[13], m[14]};
}

inline std::vector<float> velocity(const NewtonBody* body) {
    float v[3];
    NewtonBodyGetVelocity(body, v);
    return {v[0], v[1], v[2]};
}

inline std::vector<float> omega(const NewtonBody* body) {
    float w[3];
    NewtonBodyGetOmega(body, w);
    return {w[0], w[1], w[2]};
}

inline float length(const std::vector<float>& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// A contact callback keeping the fastest approach speed it has seen.
inline float fastestApproach = 0.0f;

inline int noteApproach(const NewtonMaterial* material, const NewtonContact* contact) {
    fastestApproach =
        std::max(fastestApproach, NewtonMaterialGetContactNormalSpeed(material, contact));
    return 1;
}

} // namespace physics_test
