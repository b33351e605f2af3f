#include "engine/Time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

class TimeTest : public ::testing::Test {
protected:
    void TearDown() override { Time::setTimeScale(1.0f); }
};

TEST_F(TimeTest, FirstUpdateYieldsTheTimeSinceInit) {
    Time::init(100.0f);
    Time::update(100.25f);
    EXPECT_FLOAT_EQ(Time::getDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::getElapsedTime(), 0.25f);
    Time::update(101.0f);
    EXPECT_FLOAT_EQ(Time::getDeltaTime(), 0.75f);
    EXPECT_FLOAT_EQ(Time::getElapsedTime(), 1.0f);
}

TEST_F(TimeTest, EveryGetterAppliesTheCurrentScale) {
    Time::init(10.0f);
    Time::update(10.5f);
    Time::setTimeScale(1.75f);
    EXPECT_FLOAT_EQ(Time::getDeltaTime(), 0.5f * 1.75f);
    EXPECT_FLOAT_EQ(Time::getFixedDeltaTime(), (1.0f / 60.0f) * 1.75f);
    EXPECT_FLOAT_EQ(Time::getElapsedTime(), 0.5f * 1.75f);

    Time::setTimeScale(0.0f);
    EXPECT_EQ(Time::getDeltaTime(), 0.0f);
    EXPECT_EQ(Time::getFixedDeltaTime(), 0.0f);
    EXPECT_EQ(Time::getElapsedTime(), 0.0f);

    // The stored values were never scaled: the old frame time comes back.
    Time::setTimeScale(0.035f);
    EXPECT_FLOAT_EQ(Time::getDeltaTime(), 0.5f * 0.035f);
    EXPECT_FLOAT_EQ(Time::getFixedDeltaTime(), (1.0f / 60.0f) * 0.035f);
}

int stepsOf(double now)
{
    Time::update(now);
    int steps = 0;
    while (Time::takeStep()) {
        ++steps;
    }
    EXPECT_EQ(steps, Time::getStepsThisFrame());
    return steps;
}

// The backlog of real time hands out whole 1/60 s steps; a stall hands out a
// quarter second at most and leaves half a step waiting; a clock that goes
// back gives a frame of no time.
TEST_F(TimeTest, BacklogHandsOutWholeStepsAndIsCapped) {
    Time::init(7200.0);
    EXPECT_EQ(Time::peekSteps(7200.0 + 1.0 / 60.0), 1);
    EXPECT_EQ(stepsOf(7200.0 + 1.0 / 60.0), 1) << "a 60 fps frame is one step even after two hours";
    EXPECT_EQ(stepsOf(7200.0 + 1.5 / 60.0), 0);
    EXPECT_EQ(stepsOf(7200.0 + 2.0 / 60.0), 1) << "the half step waited for the next frame";
    EXPECT_EQ(Time::peekSteps(7205.0), 15);
    EXPECT_EQ(stepsOf(7205.0), 15) << "a stall";
    EXPECT_FLOAT_EQ(Time::getRealDeltaTime(), 0.25f);
    EXPECT_NEAR(Time::getBacklog(), 0.5 / 60.0, 1e-9) << "mid-step, away from the next frames' boundary";
    EXPECT_EQ(stepsOf(7204.0), 0);
    EXPECT_EQ(Time::getDeltaTime(), 0.0f);
    EXPECT_EQ(stepsOf(7204.0 + 1.0 / 60.0), 1);
}

// A display-locked 60 Hz clock whose readings are up to 1 ms off their ticks:
// after the long first frame of a start-up (a cap) every frame runs one step,
// not 0 and 2 by turns.
TEST_F(TimeTest, AJitteredDisplayGivesOneStepAFrameAfterACap) {
    std::uint32_t state = 7;
    const auto off = [&state] {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5) * 2e-3;
    };
    Time::init(50.0);
    const double start = 51.3;
    EXPECT_EQ(stepsOf(start), 15);
    int oneStep = 0;
    int steps = 0;
    constexpr int frames = 3600;
    for (int k = 1; k <= frames; ++k) {
        const int n = stepsOf(start + k / 60.0 + off());
        oneStep += n == 1;
        steps += n;
    }
    EXPECT_GE(oneStep, frames * 99 / 100);
    EXPECT_NEAR(steps, frames, 1) << "the pace is the clock's";
}

// Time skipped (a level build, the start-up) is not played: the frame after it
// runs an ordinary frame's steps. On a display's ticks that is one tick, both
// when the display went on ticking meanwhile and when its ticks start anew,
// and the frames after keep one step each.
TEST_F(TimeTest, SkippedTimeIsNotPlayed) {
    Time::init(0.0);
    EXPECT_EQ(stepsOf(1.0 / 60.0), 1);
    Time::skip(1.0);
    EXPECT_EQ(Time::peekSteps(1.0 + 2.0 / 60.0), 1);
    EXPECT_EQ(stepsOf(1.0 + 2.0 / 60.0), 1);
    EXPECT_NEAR(Time::getRealDeltaTime(), 1.0 / 60.0, 1e-6);
    EXPECT_NEAR(Time::getDeltaTime(), 1.0 / 60.0, 1e-6);
    EXPECT_EQ(stepsOf(1.0 + 3.0 / 60.0), 1);
    Time::skip(0.5);
    EXPECT_EQ(stepsOf(1.5 + 3.5 / 60.0), 0) << "half a frame after a skip is half a frame";
    EXPECT_EQ(stepsOf(1.5 + 4.0 / 60.0), 1);

    std::uint32_t state = 3;
    const auto off = [&state] {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5) * 2e-3;
    };
    for (const double ticksMoved : {0.0, 0.37}) {
        SCOPED_TRACE(ticksMoved > 0.0 ? "the ticks start anew" : "the display went on ticking");
        Time::init(0.0);
        double origin = 0.0;
        int k = 1;
        for (; k <= 120; ++k)
            stepsOf(origin + k / 60.0 + off());
        // 0.8 s are 48 ticks.
        Time::skip(0.8);
        origin += ticksMoved / 60.0;
        k += 48;
        EXPECT_EQ(stepsOf(origin + k / 60.0 + off()), 1);
        int oneStep = 0;
        for (int n = 0; n < 600; ++n)
            oneStep += stepsOf(origin + ++k / 60.0 + off()) == 1;
        EXPECT_GE(oneStep, 594);
    }
}

// Rates off the display's ticks keep their pace: the remainder is carried, so
// 57 or 63.5 fps run 60 steps a second, not one step a frame.
TEST_F(TimeTest, SteadyRatesKeepThePace) {
    for (const double fps : {57.0, 63.5, 59.94, 12.0, 300.0}) {
        Time::init(0.0);
        int steps = 0;
        const int frames = static_cast<int>(fps * 100.0);
        for (int k = 1; k <= frames; ++k) {
            steps += stepsOf(k / fps);
        }
        EXPECT_NEAR(steps, 6000, 1) << fps << " fps";
    }
}

TEST_F(TimeTest, FixedStepIsOneSixtiethInSinglePrecision) {
    EXPECT_EQ(Time::getFixedDeltaTime(), 1.0f / 60.0f);
}

} // namespace
