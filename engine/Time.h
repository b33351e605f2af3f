#pragma once

// The frame clock, the global time scale and the fixed steps of the game
// world.
//
// Every frame the clock's reading adds the frame's real time to a backlog;
// the world then runs as many whole steps of 1/60 s as the backlog holds,
// each simulating 1/60 s times the time scale, and the rest waits for the
// next frame. So the world advances 60 steps per real second whatever the
// frame rate, and a change of scale leaves no backlog or gap behind. After a
// stall the backlog is capped: the game slows down for a moment instead of
// jumping ahead.
//
// Clock readings are seconds in double precision: frame times stay exact
// after hours of play. Stored values are unscaled; every scaled getter
// applies the scale at the moment it is read.
class Time {
public:
    // The most real time one frame can hand to the world (15 steps).
    static constexpr double maxBacklog = 0.25;

    static void init(double now);
    static void update(double now);

    // The frame's real time times the scale.
    [[nodiscard]] static float getDeltaTime();
    // The frame's real time, unscaled, at most maxBacklog: for what moves by
    // real time (the end-screen blur, the free camera).
    [[nodiscard]] static float getRealDeltaTime();
    // One step's game time: 1/60 s times the scale.
    [[nodiscard]] static float getFixedDeltaTime();
    [[nodiscard]] static float getElapsedTime();
    static void setTimeScale(float scale);
    [[nodiscard]] static float getTimeScale();

    // Takes one step's real time (1/60 s) from the backlog when the backlog
    // holds a whole step; false otherwise.
    [[nodiscard]] static bool takeStep();
    // Real time waiting for the next step, in seconds.
    [[nodiscard]] static double getBacklog();

private:
    static double startTime;
    static double lastTime;
    static double deltaTime;
    static double elapsedTime;
    static double backlog;
    static float timeScale;
    static float fixedDeltaTime;
};
