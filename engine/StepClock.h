#pragma once

// Turns the frame clock's readings into whole world steps of 1/60 s.
//
// Each frame's real time goes into a backlog and the frame runs the whole
// steps the backlog holds; the rest waits for the next frame, so the world
// advances 60 steps per real second at any frame rate.
//
// A display with vsync wakes the game at regular ticks, and each reading is a
// little off its tick. Taken as they come, those errors flip a frame whose
// backlog sits near a step boundary between 0 and 2 steps. So the clock
// learns the display's tick once frames come at a steady rate and takes each
// reading as its tick (never more than 2 ms away from the reading), and lets
// the moment of a step shift by at most 3 ms towards the middle between two
// frames. Both corrections stay bounded, so the long-run pace is exact.
//
// After a stall the backlog is capped: a frame runs 15 steps at most and
// leaves half a step waiting.
//
// Time that is not play (building a level, the driver's work on the first
// frame shown) is skipped: the frame after it runs the steps of an ordinary
// frame, as if that time had not passed.
class StepClock {
public:
    static constexpr double step = 1.0 / 60.0;
    static constexpr int maxSteps = 15;
    // How far a reading is moved onto the display's tick, at most.
    static constexpr double maxSnap = 0.002;
    // How far a step's moment may move towards the middle between frames.
    static constexpr double maxShift = 0.003;

    // Starts counting at the reading `now`, with nothing waiting.
    void reset(double now);
    // The frame read the clock at `now`: how many steps it runs.
    int advance(double now);
    // What advance(now) would return, without changing anything.
    [[nodiscard]] int peek(double now) const;
    // Real time since the latest reading that the next frame does not play.
    // On the display's ticks that frame is one tick long; otherwise it is as
    // long as its real time without the time skipped.
    void skip(double seconds);

    // The latest frame's real time as the clock read it (never negative).
    [[nodiscard]] double rawFrameTime() const { return rawDelta; }
    // The latest frame's real time on the display's ticks.
    [[nodiscard]] double frameTime() const { return delta; }
    // Real time towards the next step, counting the shift.
    [[nodiscard]] double backlog() const { return pending + shift; }
    // Whether the readings are being taken on the display's ticks.
    [[nodiscard]] bool onDisplayTicks() const { return locked; }
    // The display's tick as learnt, in seconds (0 until learnt).
    [[nodiscard]] double displayPeriod() const { return locked ? period : 0.0; }

private:
    static constexpr int learnFrames = 8;

    // The reading moved onto the display's tick when it lies close to one.
    double onTick(double now);
    // The reading of the frame after skipped time, which runs one tick on the
    // display's ticks.
    double afterSkip(double now);
    void learnPeriod(double frame, double now);

    double lastRaw = 0.0;
    double lastReading = 0.0;
    double rawDelta = 0.0;
    double delta = 0.0;
    double pending = 0.0;
    double shift = 0.0;
    double skipped = 0.0;

    bool locked = false;
    double period = 0.0;
    double tick = 0.0; // the latest tick the readings were taken on
    double recent[learnFrames] = {};
    int recentCount = 0;
};
