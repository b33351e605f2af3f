#include "tools/harness/DisplayClock.h"

#include <cmath>

namespace harness {

DisplayClock::DisplayClock(double start, double hz, double jitterMicroseconds, unsigned seed, bool stallsIn)
    : origin(start), firstStart(start), rate(hz), jitter(std::abs(jitterMicroseconds) * 1e-6), stalls(stallsIn),
      state(seed), latest(start)
{
}

DisplayClock::Next DisplayClock::coming() const
{
    Next next{0.0, delayed, state};
    // The tick itself, then the stall: one tick in every ten seconds of the
    // clock (stalls included) comes a second late.
    const double tickNow = origin + static_cast<double>(tick) / rate;
    const double tickNext = origin + static_cast<double>(tick + 1) / rate;
    if (stalls && std::floor((tickNext - firstStart) / stallEvery) > std::floor((tickNow - firstStart) / stallEvery))
        next.shift += stallSeconds;
    // A small generator of our own, so that a seed means the same readings
    // everywhere; uniform within ±jitter.
    next.state = state * 1664525u + 1013904223u;
    const double u = static_cast<double>(next.state >> 8) / static_cast<double>(1u << 24);
    next.reading = tickNext + next.shift + (2.0 * u - 1.0) * jitter;
    return next;
}

double DisplayClock::peek() const { return coming().reading; }

double DisplayClock::next()
{
    const Next next = coming();
    origin += next.shift;
    latestStalled = next.shift > 0.0;
    delayed = 0.0;
    state = next.state;
    ++tick;
    latest = next.reading;
    return latest;
}

} // namespace harness
