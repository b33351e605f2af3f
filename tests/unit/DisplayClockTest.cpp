#include "engine/Time.h"
#include "tools/harness/DisplayClock.h"
#include "tools/harness/Game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// The frame clock against displays: frames locked to the display's rate, each
// reading off its tick by up to a millisecond (the wake-up after the
// display's frame is never exact, but the error does not carry over). The
// number of steps a frame runs follows the display, not the jitter of the
// readings: after the start-up frame (1.3 s, longer than the cap) and after
// stalls the frames settle into the display's own pattern, and the game keeps
// its pace of 60 steps a second also at rates that are no whole number of
// steps a frame.

namespace {

using harness::DisplayClock;
using harness::StepCounts;

// What the frames at a display rate must look like.
enum class Pattern {
    Same,      // every frame runs `steps` steps
    Alternate, // 0 and 1 step by turns (120 Hz)
    Gaps,      // 0 or 1 step, and 2 or 3 frames from one that steps to the next (144 Hz)
    PaceOnly,  // no whole number of steps a frame: only the pace counts
};

struct Display {
    double hz;
    Pattern pattern;
    int steps; // for Same
};

struct Case {
    Display display;
    double jitterUs;
    bool stalls;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.display.hz << " Hz +-" << c.jitterUs << " us" << (c.stalls ? " with stalls" : "");
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    char text[64];
    std::snprintf(text, sizeof text, "%gHz_%gus%s", info.param.display.hz, info.param.jitterUs,
                  info.param.stalls ? "_stalls" : "");
    std::string name = text;
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// One frame as the game's loop runs it: the clock's reading, then every step
// the backlog holds.
struct Frame {
    int steps = 0;
    double seconds = 0.0; // real time since the previous frame
    bool counted = false; // neither the first frame nor one after a stall
};

class DisplayClockTest : public ::testing::TestWithParam<Case> {
protected:
    // A minute and a bit of frames after a start-up frame of 1.3 s.
    std::vector<Frame> play(const Case& c)
    {
        const double start = 3600.0;
        Time::init(start);
        DisplayClock clock(start, c.display.hz, c.jitterUs, 7u + static_cast<unsigned>(c.display.hz), c.stalls);
        clock.delay(1.3);
        std::vector<Frame> frames;
        double previous = start;
        while (clock.now() - start < 65.0) {
            const double reading = clock.next();
            // What the harness foresees and what it counts, as the game's
            // loop takes the steps.
            const int foreseen = Time::peekSteps(reading);
            Time::update(reading);
            Frame frame;
            while (Time::takeStep())
                ++frame.steps;
            mispredicted += foreseen != frame.steps ? 1 : 0;
            miscounted += Time::getStepsThisFrame() != frame.steps ? 1 : 0;
            frame.seconds = reading - previous;
            frame.counted = !frames.empty() && !clock.stalled();
            previous = reading;
            frames.push_back(frame);
        }
        return frames;
    }

    long mispredicted = 0;
    long miscounted = 0;
};

TEST_P(DisplayClockTest, FramesRunTheDisplaysStepsAtTheGamesPace)
{
    const Case& c = GetParam();
    const std::vector<Frame> frames = play(c);
    EXPECT_EQ(mispredicted, 0) << "frames whose steps peekSteps did not foresee";
    EXPECT_EQ(miscounted, 0) << "frames whose steps getStepsThisFrame did not count";

    StepCounts counts;
    long steps = 0;
    double seconds = 0.0;
    long regular = 0; // frames that keep the display's pattern
    long judged = 0;
    long stalls = 0;
    int lastStepping = -1; // the latest counted frame that ran a step
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Frame& frame = frames[i];
        if (!frame.counted) {
            stalls += i > 0 ? 1 : 0;
            lastStepping = -1;
            continue;
        }
        counts.add(frame.steps);
        steps += frame.steps;
        seconds += frame.seconds;
        const bool previousCounted = frames[i - 1].counted;
        switch (c.display.pattern) {
        case Pattern::Same:
            ++judged;
            regular += frame.steps == c.display.steps ? 1 : 0;
            break;
        case Pattern::Alternate:
            if (!previousCounted)
                break;
            ++judged;
            regular += frame.steps <= 1 && frame.steps != frames[i - 1].steps ? 1 : 0;
            break;
        case Pattern::Gaps:
            if (frame.steps == 0)
                break;
            if (lastStepping >= 0) {
                const long gap = static_cast<long>(i) - lastStepping;
                ++judged;
                regular += frame.steps == 1 && (gap == 2 || gap == 3) ? 1 : 0;
            }
            lastStepping = static_cast<int>(i);
            break;
        case Pattern::PaceOnly:
            break;
        }
    }
    std::printf("%g Hz +-%g us%s: steps=%s\n", c.display.hz, c.jitterUs, c.stalls ? " with stalls" : "",
                counts.describe().c_str());

    if (c.stalls) {
        EXPECT_GE(stalls, 5) << "the clock stalled every 10 s";
    }
    if (judged > 0 || c.display.pattern != Pattern::PaceOnly) {
        ASSERT_GT(judged, 100);
        EXPECT_GE(static_cast<double>(regular) / static_cast<double>(judged), 0.99)
            << regular << " of " << judged << " frames keep the display's pattern; steps=" << counts.describe();
    }
    // 60 steps a second of the frames that no stall capped.
    EXPECT_NEAR(static_cast<double>(steps) / seconds, 60.0, 0.6) << steps << " steps in " << seconds << " s";
}

const Display displays[] = {
    {30.0, Pattern::Same, 2},         {60.0, Pattern::Same, 1},  {59.94, Pattern::Same, 1},
    {120.0, Pattern::Alternate, 0},   {144.0, Pattern::Gaps, 0}, {57.0, Pattern::PaceOnly, 0},
    {63.5, Pattern::PaceOnly, 0},
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (const Display& display : displays)
        for (double jitterUs : {20.0, 500.0, 1000.0})
            for (bool stalls : {false, true})
                cases.push_back({display, jitterUs, stalls});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayClockTest, ::testing::ValuesIn(allCases()), caseName);

// The clock itself: ticks k/F from the start, within the jitter of them, the
// same for the same seed; a stall every 10 s, after which the ticks count
// from the new start.
TEST(DisplayClock, ReadsTicksWithinTheJitterAndTheSameForTheSameSeed)
{
    DisplayClock clock(100.0, 60.0, 1000.0, 3);
    DisplayClock again(100.0, 60.0, 1000.0, 3);
    DisplayClock other(100.0, 60.0, 1000.0, 4);
    double largest = 0.0;
    bool differs = false;
    for (int k = 1; k <= 6000; ++k) {
        const double peeked = clock.peek();
        const double reading = clock.next();
        ASSERT_EQ(peeked, reading);
        ASSERT_EQ(reading, again.next());
        differs = differs || other.next() != reading;
        const double off = reading - (100.0 + k / 60.0);
        ASSERT_LE(std::abs(off), 1e-3 + 1e-9) << "reading " << k;
        largest = std::max(largest, std::abs(off));
        EXPECT_FALSE(clock.stalled());
    }
    EXPECT_GT(largest, 0.9e-3) << "the readings spread over the whole jitter";
    EXPECT_TRUE(differs);

    DisplayClock stalling(0.0, 50.0, 0.0, 1, true);
    std::vector<double> stallReadings;
    while (stallReadings.size() < 3) {
        const double before = stalling.now();
        const double reading = stalling.next();
        if (stalling.stalled()) {
            EXPECT_NEAR(reading - before, 1.0 + 1.0 / 50.0, 1e-9);
            stallReadings.push_back(reading);
        } else {
            EXPECT_NEAR(reading - before, 1.0 / 50.0, 1e-9);
        }
    }
    // Every 10 s of the clock, the stalls included.
    EXPECT_NEAR(stallReadings[0], 11.0, 1e-9);
    EXPECT_NEAR(stallReadings[1] - stallReadings[0], 10.0, 0.03);
    EXPECT_NEAR(stallReadings[2] - stallReadings[1], 10.0, 0.03);

    DisplayClock delayed(0.0, 100.0, 0.0, 1);
    delayed.next();
    delayed.delay(0.5);
    EXPECT_NEAR(delayed.peek(), 0.52, 1e-12);
    EXPECT_NEAR(delayed.next(), 0.52, 1e-12);
    EXPECT_TRUE(delayed.stalled());
    EXPECT_NEAR(delayed.next(), 0.53, 1e-12);
    EXPECT_FALSE(delayed.stalled());
}

// The tally of the steps that frames ran, as tavix-play prints it.
TEST(StepCounts, TalliesFramesByTheirSteps)
{
    StepCounts counts;
    EXPECT_EQ(counts.describe(), "");
    EXPECT_EQ(counts.share(1), 0.0);
    for (int steps : {1, 1, 15, 0, 1})
        counts.add(steps);
    EXPECT_EQ(counts.describe(), "0:1,1:3,15:1");
    EXPECT_EQ(counts.total(), 5);
    EXPECT_EQ(counts.of(1), 3);
    EXPECT_EQ(counts.of(7), 0);
    EXPECT_EQ(counts.of(99), 0);
    EXPECT_DOUBLE_EQ(counts.share(1), 0.6);
}

} // namespace
