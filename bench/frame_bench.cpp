// The real drawing passes of a frame at 640x480 (reflection 256x256) over fixed poses of the
// ball and the board, run by hand under Xvfb:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/frame-bench [frames]
//       times each pass, ending each with glFinish so that its figure holds the renderer's
//       work too, and then whole frames with the passes back to back, as the game runs them
//   frame-bench --game [frames]
//       times whole frames as the game's own frame loop runs them, on windows of the game's
//       sizes: each tree's reflection pass, main pass and swap, and the physics step
//   frame-bench --images <dir> [count]
//       draws every pose and writes what it shows: the main view, the reflection window and
//       the texture the ball wears, as <pose>-main.png, <pose>-reflection.png, <pose>-tie.png;
//       with a count, that many more poses follow, drawn at random from a fixed seed: the
//       ball anywhere over, beside or under the board, the board tilted any way
// The bench uses only what the game's code offered before its frame was made cheaper, so it
// builds against an older tree too (bench/other-tree); bench/frame_compare.sh runs both.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QWidget>

#include "app/Controller.h"
#include "app/SceneShadows.h"
#include "model/OBJModel.h"
#include "platform/Bundle.h"
#include "platform/Controls.h"
#include "platform/OpenGLContext.h"
#include "platform/Window.h"
#include "tests/support/PlainControls.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int mainWidth = 640, mainHeight = 480, surfaceSize = 256;

// An offscreen drawable standing in for a window's view. Like the game's windows it has no
// alpha: the main one has depth and stencil, the reflection one depth only.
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
        fboFormat.setInternalTextureFormat(GL_RGB8);
        fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, fboFormat);
        fbo->bind();
    }
    void makeCurrent() { context.makeCurrent(&surface); }
};

// Where the ball is and which way the player tilts the board (the pointer's tilt before
// it is clamped to 3); gravity follows the tilt, and the camera follows gravity.
struct Pose {
    const char* name;
    float ball[3];
    float tilt[2];
};

const Pose poses[] = {
    {"rest", {-4, 4, 0.4f}, {0, 0}},
    {"rolling", {-2, 0.3f, 0.4f}, {1.2f, -0.8f}},
    {"falling-hole", {4, 0.3f, -1.1f}, {0.5f, 0.5f}},
    {"falling-edge", {-6.2f, 0.2f, -2}, {-1.5f, 0}},
    {"falling-shadow", {5.8f, -3, -1.2f}, {0, 0}}, // beside the board, under its shadow
    {"tilt-east", {4, 4, 0.4f}, {3, 0}},
    {"tilt-west", {-4, -4, 0.4f}, {-3, 0}},
    {"tilt-north", {0, 2, 0.4f}, {0, 3}},
    {"tilt-south", {2, -4, 0.4f}, {0, -3}},
};
constexpr int poseCount = int(sizeof poses / sizeof poses[0]);

void takePose(const Pose& pose) {
    std::memcpy(ball, pose.ball, sizeof ball);
    gravity[0] = pose.tilt[0], gravity[1] = pose.tilt[1], gravity[2] = -19.6f;
    unit(gravity);
    scale(gravity, 19.6f);
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The interface file's controls: reflection on, the sensor off, the default sliders.
struct Panel {
    PlainCheckBox reflect{1}, shadow, sensor{0};
    PlainSlider sensitivity{60}, speed{1};
    PlainTextField rate;
    explicit Panel(int shadows) : shadow(shadows) {}
    void wire(Controller& controller) {
        controller.reflectCheck = &reflect;
        controller.shadowCheck = &shadow;
        controller.amsCheck = &sensor;
        controller.sensitivitySlider = &sensitivity;
        controller.speedSlider = &speed;
        controller.fpsText = &rate;
    }
};

struct Bench {
    Drawable primary{mainWidth, mainHeight, true, nullptr};
    Drawable surface{surfaceSize, surfaceSize, false, &primary.context};
    Panel panel{0}; // shadows off while the bracket is timed on its own
    Controller controller;

    Bench() {
        panel.wire(controller);
        controller.primaryContextSize = Size{mainWidth, mainHeight};
        controller.surfaceContextSize = Size{surfaceSize, surfaceSize};

        primary.makeCurrent();
        controller.surfaceTextureTarget = GL_TEXTURE_2D;
        glGenTextures(1, &controller.surfaceTexture);
        glBindTexture(GL_TEXTURE_2D, controller.surfaceTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surfaceSize, surfaceSize, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

        // As at start-up: the maze's textures are made with the surface context current.
        surface.makeCurrent();
        model = std::make_unique<OBJModel>();
        model->initWithFile(Bundle::main().pathForResource("puzzle2", "obj").value_or(""));
        controller.initScene();
    }

    // The reflection pass as the frame runs it, with the flush that ties the reflection
    // window to the ball's texture.
    void reflectionPass() {
        surface.makeCurrent();
        controller.renderReflection();
        GLCheckError();
        glFinish();
        glBindTexture(GL_TEXTURE_2D, controller.surfaceTexture);
        copyFramebufferIntoTexture(GL_TEXTURE_2D, surfaceSize, surfaceSize);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFlush();
    }

    void mainPass() {
        primary.makeCurrent();
        controller.render();
    }

    void shadowBracket() {
        castSceneShadows();
        GLCheckError();
    }

    // A frame as the game draws it, the shadows cast from within the main pass.
    void frame() {
        panel.shadow.on = 1;
        reflectionPass();
        mainPass();
        GLCheckError();
        panel.shadow.on = 0;
    }

    void writeImages(const std::string& dir, int randomCount) {
        std::vector<std::string> names(size_t(std::max(randomCount, 0)));
        std::vector<Pose> all(std::begin(poses), std::end(poses));
        unsigned seed = 12345;
        auto uniform = [&](float lo, float hi) {
            seed = seed * 1103515245u + 12345u;
            return lo + (hi - lo) * float((seed >> 8) & 0xffff) / 65535.0f;
        };
        for (size_t i = 0; i < names.size(); ++i) {
            names[i] = "random-" + std::to_string(i);
            const float z = i % 3 ? 0.4f : uniform(-4.5f, 2);
            all.push_back({names[i].c_str(),
                           {uniform(-6.5f, 6.5f), uniform(-6.5f, 6.5f), z},
                           {uniform(-3, 3), uniform(-3, 3)}});
        }
        for (const Pose& pose : all) {
            takePose(pose);
            // The reflection looks toward the eye point of the main pass before it.
            frame();
            frame();
            glFinish();
            const std::string prefix = dir + "/" + pose.name;
            save(readPixels(primary, mainWidth, mainHeight), mainWidth, mainHeight,
                 prefix + "-main.png");
            save(readPixels(surface, surfaceSize, surfaceSize), surfaceSize, surfaceSize,
                 prefix + "-reflection.png");
            primary.makeCurrent();
            std::vector<unsigned char> tie(size_t(surfaceSize) * surfaceSize * 4);
            glBindTexture(GL_TEXTURE_2D, controller.surfaceTexture);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, tie.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            // Texture row 0 is the top of the reflection window.
            QImage(tie.data(), surfaceSize, surfaceSize, QImage::Format_RGBA8888)
                .save(QString::fromStdString(prefix + "-tie.png"));
        }
    }

    static std::vector<unsigned char> readPixels(Drawable& drawable, int width, int height) {
        drawable.makeCurrent();
        std::vector<unsigned char> pixels(size_t(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    static void save(const std::vector<unsigned char>& pixels, int width, int height,
                     const std::string& path) {
        // Bottom row first, as OpenGL reads it; neither window has alpha.
        if (!QImage(pixels.data(), width, height, QImage::Format_RGBX8888)
                 .mirrored()
                 .save(QString::fromStdString(path)))
            std::fprintf(stderr, "frame-bench: cannot write %s\n", path.c_str());
    }

    // Each frame takes the next pose; the physics step that ends a real frame is timed too,
    // and the pose is set again after it.
    void time(int frames) {
        const int warmUp = 2 * poseCount;
        Clock::duration reflection{}, mainView{}, shadows{}, physics{};
        for (int frame = 0; frame < warmUp + frames; ++frame) {
            takePose(poses[frame % poseCount]);
            const Clock::time_point t0 = Clock::now();
            reflectionPass();
            glFinish();
            const Clock::time_point t1 = Clock::now();
            mainPass();
            glFinish();
            const Clock::time_point t2 = Clock::now();
            shadowBracket();
            glFinish();
            const Clock::time_point t3 = Clock::now();
            controller.doPhysics();
            const Clock::time_point t4 = Clock::now();
            if (frame >= warmUp) {
                reflection += t1 - t0;
                mainView += t2 - t1;
                shadows += t3 - t2;
                physics += t4 - t3;
            }
        }

        // Back to back: only the frame's own wait before the tie, and one at the end that
        // stands in for the swap.
        Clock::duration whole{};
        for (int frame = 0; frame < warmUp + frames; ++frame) {
            takePose(poses[frame % poseCount]);
            const Clock::time_point t0 = Clock::now();
            this->frame();
            glFinish();
            controller.doPhysics();
            if (frame >= warmUp)
                whole += Clock::now() - t0;
        }

        std::printf("frames: %d at %dx%d (reflection %dx%d) over %d poses, renderer: %s\n", frames,
                    mainWidth, mainHeight, surfaceSize, surfaceSize, poseCount,
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        std::printf("reflection pass: %.3f ms/frame\n", milliseconds(reflection) / frames);
        std::printf("main pass:       %.3f ms/frame\n", milliseconds(mainView) / frames);
        std::printf("shadow bracket:  %.3f ms/frame\n", milliseconds(shadows) / frames);
        std::printf("physics step:    %.3f ms/frame\n", milliseconds(physics) / frames);
        std::printf("whole frame:     %.3f ms/frame\n",
                    milliseconds(reflection + mainView + shadows + physics) / frames);
        std::printf("back to back:    %.3f ms/frame\n", milliseconds(whole) / frames);
    }
};

// A window as the interface file makes one: a panel holding the view that a context draws on.
struct GameWindow {
    QWidget panel;
    QWidget* viewWidget;
    View view;
    Window window;
    GameWindow(int x, int width, int height)
        : viewWidget(new QWidget(&panel)), view(viewWidget), window(&panel, &view) {
        viewWidget->setFixedSize(width, height);
        panel.setGeometry(x, 0, width, height);
        panel.show();
    }
};

// The game's own start-up and frame, the controller's timer message sent in a loop; each
// frame takes the next pose.
void timeGameFrames(int frames) {
    GameWindow primary(0, mainWidth, mainHeight), surface(mainWidth + 20, surfaceSize, surfaceSize);
    Panel panel(1);
    Controller controller;
    controller.primaryWindow = &primary.window;
    controller.surfaceWindow = &surface.window;
    panel.wire(controller);
    controller.applicationDidFinishLaunching(nullptr);
    if (!controller.primaryContext) {
        std::fprintf(stderr, "frame-bench: the game's start-up made no context\n");
        std::exit(1);
    }
    const int warmUp = 2 * poseCount;
    Clock::duration whole{};
    for (int frame = 0; frame < warmUp + frames; ++frame) {
        takePose(poses[frame % poseCount]);
        const Clock::time_point t0 = Clock::now();
        controller.timerFired(nullptr);
        if (frame >= warmUp)
            whole += Clock::now() - t0;
    }
    std::printf("frames: %d on windows of %dx%d and %dx%d over %d poses\n", frames, mainWidth,
                mainHeight, surfaceSize, surfaceSize, poseCount);
    std::printf("game frame:      %.3f ms/frame\n", milliseconds(whole) / frames);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Bundle::main().setResourcePath(TILTWELL_RESOURCES_DIR);
    if (argc > 1 && std::strcmp(argv[1], "--game") == 0) {
        timeGameFrames(argc > 2 ? std::atoi(argv[2]) : 300);
    } else {
        Bench bench;
        if (argc > 2 && std::strcmp(argv[1], "--images") == 0)
            bench.writeImages(argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
        else
            bench.time(argc > 1 ? std::atoi(argv[1]) : 300);
    }
    // Leave without tearing down Mesa's X connection, which can hang at exit.
    std::fflush(nullptr);
    std::_Exit(0);
}
