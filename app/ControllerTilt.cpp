#include "Controller.h"

#include <algorithm>
#include <set>

#include "TiltReading.h"
#include "TiltStep.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Screen.h"
#include "platform/SystemLog.h"

namespace {

// The tool's lines that are no readings (its messages) are logged once each; a tool
// that writes endless different ones is cut off after this many.
constexpr size_t mostToolMessages = 50;

std::set<std::string>& loggedToolMessages() {
    static std::set<std::string> lines;
    return lines;
}

// The newest message of the running tool: what the status line says when it ends.
std::string lastToolMessage;

void logToolMessage(const std::string& line) {
    auto& logged = loggedToolMessages();
    if (logged.size() > mostToolMessages || logged.count(line))
        return;
    if (logged.size() == mostToolMessages) {
        systemLog("the sensor tool writes more messages than are logged; the rest are dropped");
        logged.insert(std::string()); // a blank line is never logged, so this marks the cut
        return;
    }
    logged.insert(line);
    systemLog("%s", line.c_str());
}

// "amstracker: no accelerometer found" says "no accelerometer found" on the panel.
std::string withoutToolName(const std::string& line) {
    static const std::string prefix = "amstracker: ";
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

void startSensorTool(Controller* controller) {
    amsX = amsY = 0; // a new tool: no reading until its first
    lastToolMessage.clear();
    controller->statusText->setStringValue("");
    auto path = Bundle::main().pathForResource("amstracker", "");
    if (!path) {
        systemLog("cannot start the sensor tool: amstracker is missing from %s",
                  Bundle::main().resourcePath().c_str());
        controller->sensorToolEnded("the sensor tool amstracker is missing");
        return;
    }
    tw = std::make_unique<TaskRunner>(controller, std::vector<std::string>{*path, "-su 0.1"});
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
    const bool sensorMode = amsCheck->state() == 1;
    // The tool runs while sensor mode is on: turning it off ends the tool, and turning
    // it on again, also after the tool has ended, starts a new one.
    if (tw && (!sensorMode || tw->hasEnded()))
        tw.reset();
    if (sensorMode && !tw)
        startSensorTool(this);
    if (amsCheck->state() == 1)
        sensorTiltTarget(amsX, amsY, divisor, tx, ty);
    else
        mouseTiltTarget(pointer, center, divisor, tx, ty);
    tiltGravity(gravity, clampTilt(tx), clampTilt(ty));

    float matrix[16];
    NewtonBodyGetMatrix(ballBody, matrix);
    if (hasFallen(matrix)) {
        float start[16];
        std::copy(initialBallMatrix, initialBallMatrix + 16, start);
        NewtonBodySetMatrix(ballBody, start);
    }
}

void Controller::sensorToolEnded(const std::string& why) {
    statusText->setStringValue("Tilt sensor stopped: " + printableText(why));
    amsCheck->setState(0);
}

void Controller::taskStarted() {}

void Controller::taskOutput(const std::string& chunk) {
    if (parseTiltReading(chunk, amsX, amsY) > 0)
        return;
    if (chunk.find_first_not_of(" \t\r") == std::string::npos)
        return;
    logToolMessage(chunk);
    lastToolMessage = chunk;
}

void Controller::taskEnded() {
    // The runner is dropped by the next step, not here inside its own report.
    if (!lastToolMessage.empty())
        sensorToolEnded(withoutToolName(lastToolMessage));
    else
        sensorToolEnded("the sensor tool " + (tw ? tw->endDescription() : std::string("ended")));
}
