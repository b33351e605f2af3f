#include "engine/StepClock.h"

#include <algorithm>
#include <cmath>

namespace {

// A backlog this close to a whole step counts as one: a steady 60 fps clock
// gives exactly one step per frame, never none or two by rounding.
constexpr double stepTolerance = 1e-9;

// How much of a reading's distance from its tick moves the tick, and how much
// of it per tick goes into the period: enough to follow a display whose rate
// is a little off its nominal one, too little for the readings' own errors to
// show in the frame times.
constexpr double tickGain = 0.05;
constexpr double periodGain = 0.005;
// A frame may skip this many ticks (a missed vsync) and stay on them.
constexpr long maxTicksPerFrame = 16;
// Displays between 10 and 1000 Hz are learnt.
constexpr double minPeriod = 0.001;
constexpr double maxPeriod = 0.1;

// How fast the step's moment moves towards the middle between frames, per
// frame.
constexpr double shiftGain = 0.05;

// Readings further than this from the tick are not on it.
double snapLimit(double period)
{
    return std::min(StepClock::maxSnap, period / 4.0);
}

} // namespace

void StepClock::reset(double now)
{
    *this = StepClock();
    lastRaw = now;
    lastReading = now;
}

int StepClock::advance(double now)
{
    if (now < lastRaw) {
        // A clock that goes back gives a frame of no time and starts the
        // display's ticks anew.
        rawDelta = 0.0;
        delta = 0.0;
        lastRaw = now;
        lastReading = now;
        locked = false;
        recentCount = 0;
    } else if (skipped > 0.0) {
        rawDelta = std::max(0.0, now - lastRaw - skipped);
        const double reading = afterSkip(now);
        lastRaw = now;
        delta = locked ? period : rawDelta;
        lastReading = reading;
    } else {
        rawDelta = now - lastRaw;
        const double reading = onTick(now);
        lastRaw = now;
        delta = std::max(0.0, reading - lastReading);
        lastReading = std::max(lastReading, reading);
    }
    skipped = 0.0;

    pending += delta;
    constexpr double cap = (maxSteps + 0.5) * step;
    if (pending + shift > cap) {
        // A stall: catch up what one frame may, and leave the backlog in the
        // middle of a step, away from where the next readings could flip it.
        pending = cap;
        shift = 0.0;
    }
    int steps = 0;
    while (pending + shift >= step - stepTolerance) {
        pending -= step;
        ++steps;
    }
    const double offCentre = pending + shift - step / 2.0;
    shift = std::clamp(shift - shiftGain * offCentre, -maxShift, maxShift);
    return steps;
}

int StepClock::peek(double now) const
{
    StepClock copy = *this;
    return copy.advance(now);
}

void StepClock::skip(double seconds)
{
    if (seconds > 0.0)
        skipped += seconds;
}

double StepClock::afterSkip(double now)
{
    // The frame's own time is unknown: it is not learnt from.
    if (!locked)
        return now;
    // The display went on ticking meanwhile: the reading is taken on its
    // nearest tick, or where it came if it lies on none of them.
    const long ticks = std::lround((now - tick) / period);
    const double off = now - (tick + static_cast<double>(ticks) * period);
    tick = ticks >= 1 && std::abs(off) <= snapLimit(period) ? now - off + tickGain * off : now;
    return tick;
}

double StepClock::onTick(double now)
{
    if (locked) {
        const long ticks = std::lround((now - tick) / period);
        const double expected = tick + static_cast<double>(ticks) * period;
        const double off = now - expected;
        if (ticks >= 1 && ticks <= maxTicksPerFrame && std::abs(off) <= snapLimit(period)) {
            tick = expected + tickGain * off;
            period += periodGain * off / static_cast<double>(ticks);
            return tick;
        }
        // Not a tick: the frame came at a time of its own.
        locked = false;
        recentCount = 0;
    }
    learnPeriod(now - lastRaw, now);
    return now;
}

void StepClock::learnPeriod(double frame, double now)
{
    if (!(frame > 0.0)) {
        recentCount = 0;
        return;
    }
    std::move(recent + 1, recent + learnFrames, recent);
    recent[learnFrames - 1] = frame;
    recentCount = std::min(recentCount + 1, learnFrames);
    if (recentCount < learnFrames)
        return;

    double mean = 0.0;
    for (double f : recent)
        mean += f;
    mean /= learnFrames;
    if (mean < minPeriod || mean > maxPeriod)
        return;
    // A frame time is the difference of two readings, each off its tick.
    const double spread = 2.0 * snapLimit(mean);
    for (double f : recent)
        if (std::abs(f - mean) > spread)
            return;
    locked = true;
    period = mean;
    tick = now;
}
