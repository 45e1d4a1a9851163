#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <GL/gl.h>

#include "physics/Newton.h"
#include "platform/Geometry.h"
#include "platform/TaskRunner.h"

class CheckBox;
class Slider;
class TextField;
class Window;
class OpenGLContext;
class OpenGLPixelFormat;
class Timer;
class OBJModel;
class SoundPlayer;

// The application's delegate: made by the interface file, which also sets its outlets.
class Controller : public TaskRunnerClient {
  public:
    // Outlets
    Window* primaryWindow = nullptr;
    Window* surfaceWindow = nullptr;
    CheckBox* reflectCheck = nullptr;
    CheckBox* shadowCheck = nullptr;
    TextField* fpsText = nullptr;
    CheckBox* amsCheck = nullptr;
    Slider* sensitivitySlider = nullptr;
    Slider* speedSlider = nullptr;
    TextField* statusText = nullptr; // the panel's status line

    OpenGLContext* shareContext = nullptr;
    std::unique_ptr<OpenGLContext> primaryContext;
    std::unique_ptr<OpenGLContext> surfaceContext;
    Size shareContextSize;
    Size primaryContextSize;
    Size surfaceContextSize;
    GLenum surfaceTextureTarget = 0;
    GLuint surfaceTexture = 0;
    std::unique_ptr<Timer> timer;
    double startTime = 0;

    Controller();
    ~Controller() override;

    void applicationDidFinishLaunching(void* notification);
    // False, after telling the player, when no usable OpenGL context could be made.
    bool setupGL();
    void timerFired(Timer* timer);
    void renderReflection();
    void render();
    void renderBall();
    void doPhysics();
    void initScene();

    // Reports of the sensor tool's runner
    void taskStarted() override;
    void taskOutput(const std::string& chunk) override;
    void taskEnded() override;
    // The panel says why sensor mode ended, and the mouse steers again.
    void sensorToolEnded(const std::string& why);
};

// Globals of the controller unit
extern std::unique_ptr<OBJModel> model;
extern NewtonWorld* nWorld;
extern NewtonBody* ballBody;
extern float center[2];
extern std::unique_ptr<OBJModel> sphereModel;
extern float radius;
extern float camera[3];
extern float ball[3];
extern float gravity[3];
extern float reflectionAngle;
extern double diff;
extern double world_time;
extern std::unique_ptr<TaskRunner> tw;
extern float amsX, amsY;
extern float fps;
extern float contactSpeed;
extern std::unique_ptr<SoundPlayer> mv;

// Constants of the controller unit
extern const float cameraReferenceAxis[3];
extern const float cameraAxisScales[3];
extern const float ballAmbientDiffuse[3];
extern const float ballSpecular[3];
extern const float upVector[3];
extern const float initialBallMatrix[16];
// Attribute lists of the two contexts' pixel formats, each ending in 0
extern const uint32_t primaryPixelAttributes[9];
extern const uint32_t surfacePixelAttributes[6];

// Three-float helpers
void cross(const float* a, const float* b, float* out);
void unit(float* v);
void scale(float* v, float s);

// OpenGL diagnostics
void GLCheckError();
void _LogContextInfo(const char* label);
void _LogPixelFormat(const OpenGLPixelFormat& format);

// Physics callbacks
void PhysicsApplyForceAndTorque(const NewtonBody* body);
void PhysicsSetTransform(const NewtonBody* body, const float* matrix);
int GenericContactProcess(const NewtonMaterial* material, const NewtonContact* contact);
