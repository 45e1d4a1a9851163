/*
 * Creates the two OpenGL contexts, the texture that links them and the timer that drives the game,
 * and holds the shared vector and diagnostic helpers. At launch setupGL runs first and initScene
 * follows only if it succeeded. The surface context shares objects with the primary one, so a
 * texture made in one can be drawn in the other; flushing the surface context fills that texture.
 * setupGL leaves the surface context current, and initScene loads the maze's textures there.
 */
#include "Controller.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdio>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/OpenGLContext.h"
#include "platform/OpenGLPixelFormat.h"
#include "platform/SystemLog.h"
#include "platform/Timer.h"
#include "platform/Window.h"

// clang-format off
const OpenGLPixelFormatAttribute primaryPixelAttributes[9] = {
    OpenGLPFAAccelerated,
    OpenGLPFADoubleBuffer,
    OpenGLPFAColorSize, 24,
    OpenGLPFADepthSize, 16,
    OpenGLPFAStencilSize, 1,
    0};
// Without a double-buffer or stencil entry: the reflection pass uses depth alone, and its range
// from 0.001 to 10 asks more of the depth buffer than the main view's 1 to 30.
const OpenGLPixelFormatAttribute surfacePixelAttributes[6] = {
    OpenGLPFAAccelerated,
    OpenGLPFAColorSize, 24,
    OpenGLPFADepthSize, 24,
    0};
// clang-format on

// The interface file names this class and wires these outlets.
static const bool controllerRegistered = registerDelegate<Controller>(
    "Controller", {{"primaryWindow", &Controller::primaryWindow},
                   {"surfaceWindow", &Controller::surfaceWindow},
                   {"reflectCheck", &Controller::reflectCheck},
                   {"shadowCheck", &Controller::shadowCheck},
                   {"fpsText", &Controller::fpsText},
                   {"amsCheck", &Controller::amsCheck},
                   {"sensitivitySlider", &Controller::sensitivitySlider},
                   {"speedSlider", &Controller::speedSlider},
                   {"statusText", &Controller::statusText}});

namespace {

// The game cannot draw without OpenGL: rather than run on with a blank view, it says
// so and ends.
bool usable(const std::unique_ptr<OpenGLContext>& context) {
    // A valid context may still have failed to become current, and the OpenGL calls that follow
    // would then go elsewhere, so both are tested.
    if (context->isValid() && OpenGLContext::currentContext() == context.get())
        return true;
    const char* message = "Tiltwell cannot run: no OpenGL context could be made.";
    systemLog("%s", message);
    runAlertPanel(message, "The OpenGL driver may be missing or not set up for this display.");
    terminateApplication(1);
    // The false makes setupGL return before it uses the context, and launching then skips
    // initScene.
    return false;
}

} // namespace

void Controller::applicationDidFinishLaunching(void*) {
    if (setupGL())
        initScene();
}

bool Controller::setupGL() {
    // Tears down what an earlier call left, so setupGL can run again: no context stays current or
    // attached to a view when it is destroyed.
    if (OpenGLContext::currentContext())
        OpenGLContext::clearCurrentContext();
    if (primaryContext)
        primaryContext->clearDrawable();
    primaryContext.reset();
    if (surfaceContext)
        surfaceContext->clearDrawable();
    surfaceContext.reset();
    // The old texture name meant something only in the contexts just destroyed.
    surfaceTextureTarget = 0;
    surfaceTexture = 0;

    {
        OpenGLPixelFormat format(primaryPixelAttributes);
        _LogPixelFormat(format);
        primaryContext = std::make_unique<OpenGLContext>(format, shareContext);
    }
    View* primaryView = primaryWindow->contentView();
    primaryContext->setView(primaryView);
    primaryContext->makeCurrentContext();
    if (!usable(primaryContext))
        return false;
    // Read once here; render takes its viewport and aspect ratio from this stored size.
    primaryContextSize = primaryView->frame().size;
    _LogContextInfo("Primary");

    {
        OpenGLPixelFormat format(surfacePixelAttributes);
        _LogPixelFormat(format);
        // Sharing with the primary context has to be asked for at creation. Without it the ball's
        // texture and the maze's textures would exist in one context only.
        surfaceContext = std::make_unique<OpenGLContext>(format, primaryContext.get());
    }
    View* surfaceView = surfaceWindow->contentView();
    surfaceContext->setView(surfaceView);
    surfaceContext->makeCurrentContext();
    if (!usable(surfaceContext))
        return false;
    surfaceContextSize = surfaceView->frame().size;
    systemLog("surface window size = %s", stringFromSize(surfaceContextSize).c_str());
    _LogContextInfo("Surface");

    // The texture is created and bound in the primary context, where renderBall draws with it;
    // createTexture then ties it to the surface view.
    primaryContext->makeCurrentContext();
    glGenTextures(1, &surfaceTexture);
    surfaceTextureTarget = GL_TEXTURE_2D;
    glBindTexture(GL_TEXTURE_2D, surfaceTexture);
    primaryContext->createTexture(surfaceTextureTarget, surfaceView, GL_RGBA);
    glTexParameteri(surfaceTextureTarget, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The default minifying filter expects mipmaps. With level 0 alone the texture would count as
    // incomplete and the ball would be drawn untextured.
    glTexParameteri(surfaceTextureTarget, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Toward the hemisphere's rim the coordinates run far outside 0..1; repeating would tile the
    // image there, while clamping stretches its edge.
    glTexParameteri(surfaceTextureTarget, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(surfaceTextureTarget, GL_TEXTURE_WRAP_T, GL_CLAMP);

    GLint boundTexture = 0;
    // Stays -1 in the log if the query fails, as OpenGL then leaves the variable untouched.
    GLint boundWidth = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &boundWidth);
    std::fprintf(stderr, "surfaceTexture = %ld\n", long(surfaceTexture));
    std::fprintf(stderr, "boundTexture = %ld\n", long(boundTexture));
    std::fprintf(stderr, "boundTexture.width = %ld\n", long(boundWidth));

    // Clears and flushes once, so the ball's texture has defined content before the first
    // reflection, or when reflections are switched off from the start.
    surfaceContext->makeCurrentContext();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFlush();
    GLCheckError();
    glFinish();
    glBindTexture(GL_TEXTURE_2D, 0);
    surfaceContext->flushBuffer();
    GLCheckError();

    startTime = currentTime();
    // Started last, because timerFired uses both contexts untested. The interval asks for up to
    // 10000 ticks a second, so drawing sets the real pace; doPhysics measures the time that passed
    // and does not count ticks. The callback holds this, so the controller must outlive the timer
    // it owns.
    timer = Timer::scheduledTimer(
        0.0001, [this](Timer* t) { timerFired(t); }, true);
    return true;
}

void GLCheckError() {
    // glGetError hands out one recorded error and clears it, so a call here reports one at most.
    // It needs a current context.
    const GLenum error = glGetError();
    // An error from drawing into a window that another program destroyed is no fault
    // of the game's; the game is about to end, and says so.
    if (error != GL_NO_ERROR && !OpenGLContext::currentSurfaceGone())
        std::fprintf(stderr, "OpenGL Error: 0x%04x -- %s\n", unsigned(error),
                     reinterpret_cast<const char*>(gluErrorString(error)));
}

void _LogContextInfo(const char*) {}

void _LogPixelFormat(const OpenGLPixelFormat& format) {
    int32_t color = 0, alpha = 0, depth = 0, stencil = 0, accelerated = 0;
    format.getValues(&color, OpenGLPFAColorSize, 0);
    format.getValues(&alpha, OpenGLPFAAlphaSize, 0);
    format.getValues(&depth, OpenGLPFADepthSize, 0);
    format.getValues(&stencil, OpenGLPFAStencilSize, 0);
    format.getValues(&accelerated, OpenGLPFAAccelerated, 0);
    std::fprintf(stderr, "Pixel format:\n");
    std::fprintf(stderr, "    Color bits: %ld\n", long(color));
    std::fprintf(stderr, "    Alpha bits: %ld\n", long(alpha));
    std::fprintf(stderr, "    Depth bits: %ld\n", long(depth));
    std::fprintf(stderr, "  Stencil bits: %ld\n", long(stencil));
    std::fprintf(stderr, "   Accelerated: %ld\n", long(accelerated));
}

// out must not be a or b: it is written while both are still being read, so cross(a, b, a) would
// use the new a[0] in the second line.
void cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Divides without a test, so a zero vector becomes NaN. ballFrame and mouseCamera therefore check
// with hasLength and fall back to another direction first.
void unit(float* v) {
    const float squares = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const float length = float(std::sqrt(double(squares)));
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// A negative factor also reverses the vector, which mouseCamera uses to put the eye opposite to
// gravity.
void scale(float* v, float s) {
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}
