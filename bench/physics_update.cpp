// Cost of one world update of a 1/60 s frame of the game's ball on the maze (one
// fixed step): sphere with the rolling-friction joint and a contact callback,
// tilted gravity. The goal is under 50 us.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "joint/DryRollingFriction.h"
#include "model/OBJModel.h"
#include "physics/Newton.h"

namespace {

// Acceleration shared by the timing loop, which turns it, and the force callback, which reads it.
float pull[3] = {0.0f, 0.0f, -19.6f};

void applyPull(const NewtonBody* body) {
    float mass, ixx, iyy, izz;
    NewtonBodyGetMassMatrix(body, &mass, &ixx, &iyy, &izz);
    // Scaling by mass makes the pull an acceleration: 4 * -19.6 is a force of -78.4 on the ball.
    float force[3] = {mass * pull[0], mass * pull[1], mass * pull[2]};
    NewtonBodyAddForce(body, force);
}

int readSpeed(const NewtonMaterial* material, const NewtonContact* contact) {
    // The speed is not used; DoNotOptimize keeps the compiler from dropping the read.
    benchmark::DoNotOptimize(NewtonMaterialGetContactNormalSpeed(material, contact));
    return 1;
}

// Used when the maze cannot be read: a floor of about as many triangles.
void fillGrid(OBJModel& model) {
    // 38 cells a side make 39 * 39 = 1521 vertices and 2 * 38 * 38 = 2888 triangles.
    const int cells = 38;
    for (int i = 0; i <= cells; ++i) {
        for (int j = 0; j <= cells; ++j) {
            Vector& v = model.vertices[model.vertexCount++];
            v.x = -5.2f + 10.4f * static_cast<float>(i) / cells;
            v.y = -5.2f + 10.4f * static_cast<float>(j) / cells;
            v.z = 0.0f;
        }
    }
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            // Corner numbers count from 0, so the model must hold no vertices beforehand. Cell (1,
            // 2) has a = 41 and b = 80; both its triangles run counterclockwise seen from above.
            int a = i * (cells + 1) + j, b = a + cells + 1;
            int corners[2][3] = {{a, b, b + 1}, {a, b + 1, a + 1}};
            for (auto& c : corners) {
                Face& f = model.faces[model.faceCount++];
                f.vertex[0] = c[0];
                f.vertex[1] = c[1];
                f.vertex[2] = c[2];
            }
        }
    }
}

void BM_NewtonUpdateBallOnMaze(benchmark::State& state) {
    auto model = std::make_unique<OBJModel>();
    model->initWithFile(TILTWELL_MAZE_PATH);
    bool maze = model->faceCount > 0;
    if (!maze)
        fillGrid(*model);
    state.SetLabel(maze ? "puzzle2.obj" : "generated grid");
    state.counters["faces"] = model->faceCount;

    NewtonWorld* world = NewtonCreate(nullptr, nullptr);
    NewtonCollision* tree = model->newtonCollisionInWorld(world, nullptr);
    NewtonCreateBody(world, tree);
    NewtonReleaseCollision(world, tree);
    NewtonCollision* sphere = NewtonCreateSphere(world, 0.4f, 0.4f, 0.4f, nullptr);
    NewtonBody* ball = NewtonCreateBody(world, sphere);
    NewtonReleaseCollision(world, sphere);
    // The inertia is that of a solid sphere: 2/5 * 4 * 0.4 * 0.4 = 0.256.
    NewtonBodySetMassMatrix(ball, 4.0f, 0.256f, 0.256f, 0.256f);
    const float start[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4, 4, 2, 1};
    NewtonBodySetMatrix(ball, start);
    NewtonBodySetForceAndTorqueCallback(ball, applyPull);
    // A ball put to sleep would make the updates look cheaper than they are in play.
    NewtonBodySetAutoFreeze(ball, 0);
    int id = NewtonMaterialGetDefaultGroupID(world);
    NewtonMaterialSetDefaultFriction(world, id, id, 2.0f, 0.5f);
    NewtonMaterialSetDefaultElasticity(world, id, id, 0.2f);
    NewtonMaterialSetDefaultSoftness(world, id, id, 0.8f);
    NewtonMaterialSetCollisionCallback(world, id, id, nullptr, nullptr, readSpeed, nullptr);
    new DryRollingFriction(ball, 0.4f, 5.2f);

    int frame = 0, resets = 0;
    for (auto _ : state) {
        // Tilt round in a slow circle so the ball keeps rolling into walls.
        float angle = static_cast<float>(frame++) * 0.01f;
        // The sideways pull stays at 2.5 and comes full circle after about 628 updates, some 10
        // seconds of game time.
        pull[0] = 2.5f * std::cos(angle);
        pull[1] = 2.5f * std::sin(angle);
        NewtonUpdate(world, 1.0f / 60.0f);
        float matrix[16];
        NewtonBodyGetMatrix(ball, matrix);
        // Element 14 is the height. Without the reset, a ball that dropped through a hole would go
        // on falling and the rest of the run would time updates without contacts.
        if (matrix[14] < -5.0f) {
            NewtonBodySetMatrix(ball, start);
            ++resets;
        }
    }
    state.counters["falls"] = resets;
    NewtonDestroy(world);
}
BENCHMARK(BM_NewtonUpdateBallOnMaze)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
