#include "engine/Time.h"

#include <algorithm>

namespace {

// One step of real time. A steady 60 fps clock has to give exactly one step
// per frame, never none or two by rounding: a backlog this close to a whole
// step counts as one.
constexpr double realStep = 1.0 / 60.0;
constexpr double stepTolerance = 1e-9;

} // namespace

double Time::startTime = 0.0;
double Time::lastTime = 0.0;
double Time::deltaTime = 0.0;
double Time::elapsedTime = 0.0;
double Time::backlog = 0.0;
float Time::timeScale = 1.0f;
float Time::fixedDeltaTime = 1.0f / 60.0f;

void Time::init(double now) {
    startTime = now;
    lastTime = now;
    deltaTime = 0.0;
    elapsedTime = 0.0;
    backlog = 0.0;
}

void Time::update(double now) {
    // A clock that goes back gives a frame of no time.
    deltaTime = std::max(0.0, now - lastTime);
    lastTime = now;
    elapsedTime = now - startTime;
    backlog = std::min(backlog + deltaTime, maxBacklog);
}

float Time::getDeltaTime() { return static_cast<float>(deltaTime) * timeScale; }

float Time::getRealDeltaTime() { return static_cast<float>(std::min(deltaTime, maxBacklog)); }

float Time::getFixedDeltaTime() { return fixedDeltaTime * timeScale; }

float Time::getElapsedTime() { return static_cast<float>(elapsedTime) * timeScale; }

void Time::setTimeScale(float scale) { timeScale = scale; }

float Time::getTimeScale() { return timeScale; }

bool Time::takeStep() {
    if (backlog < realStep - stepTolerance) {
        return false;
    }
    backlog = std::max(0.0, backlog - realStep);
    return true;
}

double Time::getBacklog() { return backlog; }
