#include "Controller.h"

#include <algorithm>

#include "TiltReading.h"
#include "TiltStep.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Screen.h"

namespace {
void startSensorTool(Controller* controller) {
    // A missing tool gives an empty list, as the runner expects; it says so itself.
    std::vector<std::string> launch;
    if (auto path = Bundle::main().pathForResource("amstracker", ""))
        launch = {*path, "-su 0.1"};
    tw = std::make_unique<TaskRunner>(controller, std::move(launch));
    tw->start();
}
} // namespace

void Controller::doPhysics() {
    // The first step has no earlier one to measure from: it counts as no time at all,
    // so the rate is left alone and the world takes a step of length zero.
    const bool first = world_time == 0;
    if (first)
        world_time = currentTime();
    diff = first ? 0.0 : currentTime() - world_time;

    fps = smoothedRate(fps, diff);
    fpsText->setStringValue(rateText(fps));

    // A clock that went back measures no time either.
    NewtonUpdate(nWorld, diff > 0 ? float(speedSlider->floatValue() * diff) : 0.0f);
    world_time = currentTime();

    const Point pointer = mouseLocation();
    if (center[0] == -1) {
        const Rect frame = mainScreenVisibleFrame();
        center[0] = float(frame.origin.x + frame.size.width * 0.5);
        center[1] = float(frame.origin.y + frame.size.height * 0.5);
    }

    const float divisor = 110 - sensitivitySlider->floatValue();
    float tx, ty;
    if (amsCheck->state() == 1) {
        if (!tw)
            startSensorTool(this);
        sensorTiltTarget(amsX, amsY, divisor, tx, ty);
    } else {
        mouseTiltTarget(pointer, center, divisor, tx, ty);
    }
    tiltGravity(gravity, clampTilt(tx), clampTilt(ty));

    float matrix[16];
    NewtonBodyGetMatrix(ballBody, matrix);
    if (hasFallen(matrix)) {
        float start[16];
        std::copy(initialBallMatrix, initialBallMatrix + 16, start);
        NewtonBodySetMatrix(ballBody, start);
    }
}

void Controller::taskStarted() {}

void Controller::taskOutput(const std::string& chunk) {
    parseTiltReading(chunk, amsX, amsY);
}

void Controller::taskEnded() {}
