// Whole-frame timing of the real drawing passes at 640x480 and of the physics step that
// ends each frame, run by hand:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/frame-bench [frames]
// Each pass ends with glFinish so that its figure holds the GPU's work too.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include "app/Controller.h"
#include "app/SceneShadows.h"
#include "model/OBJModel.h"
#include "platform/Bundle.h"
#include "platform/Controls.h"
#include "platform/OpenGLContext.h"
#include "tests/support/PlainControls.h"

namespace {

using Clock = std::chrono::steady_clock;

// An offscreen drawable standing in for a window's view.
struct Drawable {
    QOffscreenSurface surface;
    QOpenGLContext context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;

    Drawable(int width, int height, bool stencil, QOpenGLContext* share) {
        QSurfaceFormat format;
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setVersion(2, 1);
        surface.setFormat(format);
        surface.create();
        context.setFormat(format);
        context.setShareContext(share);
        if (!context.create() || !context.makeCurrent(&surface)) {
            std::fprintf(stderr, "frame-bench: no OpenGL context\n");
            std::exit(1);
        }
        QOpenGLFramebufferObjectFormat fboFormat;
        fboFormat.setAttachment(stencil ? QOpenGLFramebufferObject::CombinedDepthStencil
                                        : QOpenGLFramebufferObject::Depth);
        fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
        fbo->bind();
    }
    void makeCurrent() { context.makeCurrent(&surface); }
};

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 300;
    const int warmUp = 10;
    Bundle::main().setResourcePath(TILTWELL_RESOURCES_DIR);

    constexpr int surfaceSize = 256;
    Drawable primary(640, 480, true, nullptr);
    Drawable surface(surfaceSize, surfaceSize, false, &primary.context);

    PlainCheckBox reflect(1), shadow(0), sensor(0);
    Controller controller;
    controller.reflectCheck = &reflect;
    controller.shadowCheck = &shadow; // the bracket is timed on its own below
    controller.amsCheck = &sensor;
    PlainSlider sensitivity(60), speed(1);
    PlainTextField rate;
    controller.sensitivitySlider = &sensitivity;
    controller.speedSlider = &speed;
    controller.fpsText = &rate;
    controller.primaryContextSize = Size{640, 480};
    controller.surfaceContextSize = Size{surfaceSize, surfaceSize};

    primary.makeCurrent();
    controller.surfaceTextureTarget = GL_TEXTURE_2D;
    glGenTextures(1, &controller.surfaceTexture);
    glBindTexture(GL_TEXTURE_2D, controller.surfaceTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surfaceSize, surfaceSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

    // As at start-up: the maze's textures are made with the surface context current.
    surface.makeCurrent();
    model = std::make_unique<OBJModel>();
    model->initWithFile(Bundle::main().pathForResource("puzzle2", "obj").value_or(""));
    controller.initScene();
    ball[0] = -4, ball[1] = 4, ball[2] = 0.4f;
    gravity[0] = 1.2f, gravity[1] = -0.8f, gravity[2] = -19.6f;
    unit(gravity);
    scale(gravity, 19.6f);

    Clock::duration reflection{}, mainPass{}, shadows{}, physics{};
    for (int frame = 0; frame < warmUp + frames; ++frame) {
        const Clock::time_point t0 = Clock::now();
        surface.makeCurrent();
        controller.renderReflection();
        glFinish();
        glBindTexture(GL_TEXTURE_2D, controller.surfaceTexture);
        copyFramebufferIntoTexture(GL_TEXTURE_2D, surfaceSize, surfaceSize);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFinish();
        const Clock::time_point t1 = Clock::now();
        primary.makeCurrent();
        controller.render();
        glFinish();
        const Clock::time_point t2 = Clock::now();
        castSceneShadows();
        glFinish();
        const Clock::time_point t3 = Clock::now();
        controller.doPhysics();
        const Clock::time_point t4 = Clock::now();
        GLCheckError();
        if (frame >= warmUp) {
            reflection += t1 - t0;
            mainPass += t2 - t1;
            shadows += t3 - t2;
            physics += t4 - t3;
        }
    }

    std::printf("frames: %d at 640x480 (reflection %dx%d), renderer: %s\n", frames, surfaceSize,
                surfaceSize, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("reflection pass: %.3f ms/frame\n", milliseconds(reflection) / frames);
    std::printf("main pass:       %.3f ms/frame\n", milliseconds(mainPass) / frames);
    std::printf("shadow bracket:  %.3f ms/frame\n", milliseconds(shadows) / frames);
    std::printf("physics step:    %.3f ms/frame\n", milliseconds(physics) / frames);
    std::printf("whole frame:     %.3f ms/frame\n",
                milliseconds(reflection + mainPass + shadows + physics) / frames);
    // Leave without tearing down Mesa's X connection, which can hang at exit.
    std::fflush(nullptr);
    std::_Exit(0);
}
