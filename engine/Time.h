#pragma once

#include "engine/StepClock.h"

// The frame clock, the global time scale and the fixed steps of the game
// world.
//
// Every frame the clock's reading hands the frame's real time to the step
// clock (engine/StepClock.h), which tells how many whole steps of 1/60 s the
// world runs this frame, each simulating 1/60 s times the time scale. So the
// world advances 60 steps per real second whatever the frame rate, a steady
// display gives the same number of steps every frame, and a change of scale
// leaves no backlog or gap behind. After a stall a frame catches up a quarter
// of a second at most: the game slows down for a moment instead of jumping
// ahead.
//
// Clock readings are seconds in double precision: frame times stay exact
// after hours of play. Stored values are unscaled; every scaled getter
// applies the scale at the moment it is read.
class Time {
public:
    // The most real time one frame can hand to the world (15 steps).
    static constexpr double maxBacklog = StepClock::maxSteps * StepClock::step;

    static void init(double now);
    static void update(double now);
    // Real time since the latest update that is not play: a level build, the
    // start-up. The next update runs the steps of an ordinary frame.
    static void skip(double seconds);

    // The frame's real time times the scale.
    [[nodiscard]] static float getDeltaTime();
    // The frame's real time on the display's ticks, unscaled, at most
    // maxBacklog: for what moves by real time (the free camera, particles
    // while time stands still).
    [[nodiscard]] static float getRealDeltaTime();
    // The same in steps' worth (1/60 s each), at most 15: what moves by real
    // time is given as its change over one step.
    [[nodiscard]] static float getRealDeltaSteps();
    // One step's game time: 1/60 s times the scale.
    [[nodiscard]] static float getFixedDeltaTime();
    [[nodiscard]] static float getElapsedTime();
    static void setTimeScale(float scale);
    [[nodiscard]] static float getTimeScale();

    // Takes one of the frame's steps; false once they are all taken.
    [[nodiscard]] static bool takeStep();
    // How many steps the latest update handed out.
    [[nodiscard]] static int getStepsThisFrame();
    // How many steps update(now) would hand out; changes nothing.
    [[nodiscard]] static int peekSteps(double now);
    // Real time waiting for the next step, in seconds.
    [[nodiscard]] static double getBacklog();

private:
    static double startTime;
    static double deltaTime;
    static double elapsedTime;
    static int stepsThisFrame;
    static int stepsLeft;
    static float timeScale;
    static float fixedDeltaTime;
};
