// The physics step of one frame as the game runs it (doPhysics: the world step of the
// ball on the maze with its callbacks, the rate text, the tilt), with the pointer held
// right of the centre so the ball keeps rolling and striking walls.
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/play-step-bench
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <benchmark/benchmark.h>

#include "app/Controller.h"
#include "platform/Bundle.h"
#include "platform/Controls.h"
#include "tests/support/PlainControls.h"

namespace {

void doPhysicsOnTheMaze(benchmark::State& state) {
    PlainCheckBox sensor;
    PlainSlider sensitivity(60), speed(1);
    PlainTextField rate;
    Controller controller;
    controller.amsCheck = &sensor;
    controller.sensitivitySlider = &sensitivity;
    controller.speedSlider = &speed;
    controller.fpsText = &rate;
    controller.initScene();
    // The pointer is wherever the display has it; hold the tilt by moving the centre.
    controller.doPhysics();
    center[0] -= 150;
    for (auto _ : state)
        controller.doPhysics();
    state.counters["ball_x"] = ball[0];
}
BENCHMARK(doPhysicsOnTheMaze)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    Bundle::main().setResourcePath(TILTWELL_RESOURCES_DIR);
    // The maze makes its textures in the current context, as at start-up.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Leave without tearing down Mesa's X connection, which can hang at exit.
    std::fflush(nullptr);
    std::_Exit(0);
}
