/*
 * Holds the frame clock's state in statics fed by one file-local StepClock. init resets both, each
 * update asks the step clock for the frame's step count and frame time, and takeStep hands those
 * steps out one at a time. The getters apply the current time scale when they are read.
 */
#include "engine/Time.h"

#include <algorithm>

namespace {

StepClock stepClock;

} // namespace

double Time::startTime = 0.0;
double Time::deltaTime = 0.0;
double Time::elapsedTime = 0.0;
int Time::stepsThisFrame = 0;
int Time::stepsLeft = 0;
float Time::timeScale = 1.0f;
float Time::fixedDeltaTime = 1.0f / 60.0f;

void Time::init(double now) {
    startTime = now;
    deltaTime = 0.0;
    elapsedTime = 0.0;
    stepsThisFrame = 0;
    stepsLeft = 0;
    stepClock.reset(now);
}

void Time::update(double now) {
    stepsThisFrame = stepClock.advance(now);
    // Refilling from the new count drops any steps the previous frame left untaken.
    stepsLeft = stepsThisFrame;
    deltaTime = stepClock.rawFrameTime();
    elapsedTime = now - startTime;
}

void Time::skip(double seconds) { stepClock.skip(seconds); }

float Time::getDeltaTime() { return static_cast<float>(deltaTime) * timeScale; }

float Time::getRealDeltaTime() { return static_cast<float>(std::min(stepClock.frameTime(), maxBacklog)); }

float Time::getRealDeltaSteps() {
    return static_cast<float>(std::min(stepClock.frameTime(), maxBacklog) / StepClock::step);
}

float Time::getFixedDeltaTime() { return fixedDeltaTime * timeScale; }

// The current scale multiplies the whole elapsed time, so 10 s read at scale 0.5 gives 5.
float Time::getElapsedTime() { return static_cast<float>(elapsedTime) * timeScale; }

void Time::setTimeScale(float scale) { timeScale = scale; }

float Time::getTimeScale() { return timeScale; }

bool Time::takeStep() {
    if (stepsLeft <= 0) {
        return false;
    }
    --stepsLeft;
    return true;
}

int Time::getStepsThisFrame() { return stepsThisFrame; }

int Time::peekSteps(double now) { return stepClock.peek(now); }

double Time::getBacklog() { return stepClock.backlog(); }
