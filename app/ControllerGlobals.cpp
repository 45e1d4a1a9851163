/*
 * Holds the state shared by the drawing, physics and tilt code; some starting values double as
 * "not yet set" marks.
 */
#include "Controller.h"

#include "model/OBJModel.h"
#include "platform/SoundPlayer.h"

std::unique_ptr<OBJModel> model;
NewtonWorld* nWorld = nullptr;
NewtonBody* ballBody = nullptr;
// -1 makes doPhysics take the middle of the screen on its first step.
float center[2] = {-1, -1};
std::unique_ptr<OBJModel> sphereModel;
float radius = 0.4f;
float camera[3] = {0, 0, -10};
float ball[3] = {0, 0, 0.3f};
float gravity[3] = {0, 0, 0};
float reflectionAngle = 160.0f;
double diff = 0.0;
double world_time = 0.0;
std::unique_ptr<TaskRunner> tw;
float amsX = 0.0f, amsY = 0.0f;
float fps = 100.0f;
float contactSpeed = 0.1f;
std::unique_ptr<SoundPlayer> mv;

const float cameraReferenceAxis[3] = {1, 0, 0};
const float cameraAxisScales[3] = {0.5f, -10, -10};
const float ballAmbientDiffuse[3] = {0.3f, 0.3f, 0.3f};
const float ballSpecular[3] = {0.8f, 0.8f, 0.8f};
const float upVector[3] = {0, 0, 1};
const float initialBallMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4, 4, 2, 1};

#include "platform/OpenGLContext.h"
#include "platform/Timer.h"

// Defined here, below the two includes, because destroying the unique_ptr members needs the
// complete context and timer types.
Controller::Controller() = default;
Controller::~Controller() = default;
