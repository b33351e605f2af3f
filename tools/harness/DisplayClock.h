#pragma once

// The clock a game reads when its frames are locked to the display: one
// frame every 1/F s, reading k taken k/F s after the start, each reading off
// its tick by a random amount (the wake-up after the display's frame is never
// exact) that does not carry over to the next one. The same seed gives the
// same readings. It needs no window: the unit tests hold the game's frame
// clock to it as the gameplay harness plays with it.

namespace harness {

class DisplayClock {
public:
    // A display of `hz` frames a second whose readings are off their ticks by
    // up to ±jitterMicroseconds, started at `start`. With `stalls`, one frame
    // in every ten seconds comes a second late, after which the ticks go on
    // from the new start.
    DisplayClock(double start, double hz, double jitterMicroseconds, unsigned seed, bool stalls = false);

    // The next frame's reading, without taking it.
    [[nodiscard]] double peek() const;
    // Takes the next frame's reading.
    double next();
    // The next frame comes this many seconds late; the ticks go on from the
    // new start.
    void delay(double seconds) { delayed += seconds; }

    // The latest reading; the start before the first.
    [[nodiscard]] double now() const { return latest; }
    // Whether the latest frame came late: a stall of the clock's own or a
    // delay.
    [[nodiscard]] bool stalled() const { return latestStalled; }
    // Ticks taken since the start.
    [[nodiscard]] long ticks() const { return tick; }
    [[nodiscard]] double hz() const { return rate; }

    // A stall lasts this long and comes once in this many seconds.
    static constexpr double stallSeconds = 1.0;
    static constexpr double stallEvery = 10.0;

private:
    struct Next {
        double reading;
        double shift; // how far the ticks' start moves with it
        unsigned state;
    };
    [[nodiscard]] Next coming() const;

    double origin;     // where the ticks count from
    double firstStart; // the clock's own start, for its stalls
    double rate;
    double jitter; // seconds
    bool stalls;
    unsigned state;
    long tick = 0;
    double delayed = 0.0;
    double latest;
    bool latestStalled = false;
};

} // namespace harness
