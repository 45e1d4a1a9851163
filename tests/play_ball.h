#pragma once

// The game's own world (initScene) on a board the test chooses, driven frame by frame
// as doPhysics drives it, at frame times the test chooses.

#include <array>
#include <memory>

#include "model/OBJModel.h"

namespace play_test {

using Vec3 = std::array<float, 3>;

// A level floor around the origin at height 0, `half` units each way, in two triangles.
std::unique_ptr<OBJModel> flatFloor(float half = 30);

// The game's maze, as committed in resources/.
std::unique_ptr<OBJModel> committedMaze();

// Makes the game's world on that board (as the game's maze model), the ball at its
// start and gravity not yet set. Contacts report their normal speed to
// `fastestContact` in place of the bump sound.
void makeWorld(std::unique_ptr<OBJModel> board);
void destroyWorld();
inline float fastestContact = 0;

// One frame's physics as doPhysics runs it once it has the frame's time and the tilt
// targets: the world step, gravity blended toward the tilt, the fall check.
void frame(float seconds, float tx, float ty);

// Gravity as a steady tilt toward (tx, ty) leaves it, so that it holds from the
// first frame.
void holdTilt(float tx, float ty);

void putBall(Vec3 at, Vec3 velocity = {}, Vec3 omega = {});
// The velocity and spin of a ball rolling without slipping on level floor.
void rollBall(Vec3 at, float vx, float vy);
Vec3 truePosition();
Vec3 drawnPosition();
float speed();

} // namespace play_test
