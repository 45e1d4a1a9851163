/*
 * Lets tests play the game through its own globals: the world, the ball's body, the board model
 * and gravity. makeWorld has to run first, because the functions that step, place or measure the
 * ball use the world and body it sets up. After that a test places the ball, advances it frame by
 * frame and reads back its state.
 */
#include "play_ball.h"

#include <algorithm>
#include <cmath>

#include "app/Controller.h"
#include "app/TiltStep.h"
#include "model/OBJModel.h"

namespace play_test {

namespace {

// Only ever raises the maximum, so a test that wants a fresh reading has to clear fastestContact
// itself. Returning 1 keeps the contact.
int noteContact(const NewtonMaterial* material, const NewtonContact* contact) {
    fastestContact =
        std::max(fastestContact, NewtonMaterialGetContactNormalSpeed(material, contact));
    return 1;
}

} // namespace

std::unique_ptr<OBJModel> flatFloor(float half) {
    auto floor = std::make_unique<OBJModel>();
    const Vector corners[] = {
        {-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
    std::copy(std::begin(corners), std::end(corners), floor->vertices);
    floor->vertexCount = 4;
    // Both triangles run counter-clockwise seen from above, so the floor faces up.
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
        floor->faces[f] = Face{};
        std::copy(triangles[f], triangles[f] + 3, floor->faces[f].vertex);
    }
    floor->faceCount = 2;
    return floor;
}

std::unique_ptr<OBJModel> committedMaze() {
    auto maze = std::make_unique<OBJModel>();
    maze->initWithFile(TILTWELL_MAZE_PATH);
    return maze;
}

void makeWorld(std::unique_ptr<OBJModel> board) {
    destroyWorld();
    model = std::move(board);
    std::fill(gravity, gravity + 3, 0.0f);
    Controller().initScene();
    // Looked up after initScene, since destroyWorld left no world to ask.
    const int id = NewtonMaterialGetDefaultGroupID(nWorld);
    NewtonMaterialSetCollisionCallback(nWorld, id, id, nullptr, nullptr, noteContact, nullptr);
}

void destroyWorld() {
    if (nWorld)
        NewtonDestroy(nWorld);
    nWorld = nullptr;
    // The body went with its world, so the pointer must not outlive it.
    ballBody = nullptr;
    model.reset();
}

void frame(float seconds, float tx, float ty) {
    // The step uses the gravity of the previous frame, so a new tilt first acts one frame later.
    NewtonUpdate(nWorld, seconds);
    tiltGravity(gravity, clampTilt(tx), clampTilt(ty));
    float matrix[16];
    NewtonBodyGetMatrix(ballBody, matrix);
    if (hasFallen(matrix)) {
        std::copy(initialBallMatrix, initialBallMatrix + 16, matrix);
        NewtonBodySetMatrix(ballBody, matrix);
    }
}

void holdTilt(float tx, float ty) {
    std::fill(gravity, gravity + 3, 0.0f);
    // Applies the tilt 400 times without stepping the world, so the ball stays where it is.
    for (int i = 0; i < 400; ++i)
        tiltGravity(gravity, clampTilt(tx), clampTilt(ty));
}

void putBall(Vec3 at, Vec3 velocity, Vec3 omega) {
    float matrix[16];
    std::copy(initialBallMatrix, initialBallMatrix + 16, matrix);
    // Elements 12 to 14 are the position, and the starting orientation is kept.
    std::copy(at.begin(), at.end(), matrix + 12);
    NewtonBodySetMatrix(ballBody, matrix);
    NewtonBodySetVelocity(ballBody, velocity.data());
    NewtonBodySetOmega(ballBody, omega.data());
}

void rollBall(Vec3 at, float vx, float vy) {
    // This spin cancels the speed at the point of contact, so the ball rolls without slipping.
    // With a radius of 0.5, a vx of 1 gives a spin of 2 about y.
    putBall(at, {vx, vy, 0}, {-vy / radius, vx / radius, 0});
}

Vec3 truePosition() {
    float matrix[16];
    NewtonBodyGetMatrix(ballBody, matrix);
    return {matrix[12], matrix[13], matrix[14]};
}

Vec3 drawnPosition() {
    return {ball[0], ball[1], ball[2]};
}

float speed() {
    float v[3];
    NewtonBodyGetVelocity(ballBody, v);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace play_test
