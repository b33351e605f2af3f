#include "engine/Time.h"

float Time::startTime = 0.0f;
float Time::lastTime = 0.0f;
float Time::deltaTime = 0.0f;
float Time::elapsedTime = 0.0f;
float Time::timeScale = 1.0f;
float Time::fixedDeltaTime = 1.0f / 60.0f;

void Time::init(float now) {
    startTime = now;
    lastTime = now;
}

void Time::update(float now) {
    deltaTime = now - lastTime;
    lastTime = now;
    elapsedTime = now - startTime;
}

float Time::getDeltaTime() { return deltaTime * timeScale; }

float Time::getFixedDeltaTime() { return fixedDeltaTime * timeScale; }

float Time::getElapsedTime() { return elapsedTime * timeScale; }

void Time::setTimeScale(float scale) { timeScale = scale; }
