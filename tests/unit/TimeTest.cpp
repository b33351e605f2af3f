#include "engine/Time.h"

#include <gtest/gtest.h>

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

// The backlog of real time hands out whole 1/60 s steps; a stall hands out a
// quarter second at most; a clock that goes back gives a frame of no time.
TEST_F(TimeTest, BacklogHandsOutWholeStepsAndIsCapped) {
    const auto stepsOf = [](double now) {
        Time::update(now);
        int steps = 0;
        while (Time::takeStep()) {
            ++steps;
        }
        return steps;
    };
    Time::init(7200.0);
    EXPECT_EQ(stepsOf(7200.0 + 1.0 / 60.0), 1) << "a 60 fps frame is one step even after two hours";
    EXPECT_EQ(stepsOf(7200.0 + 1.5 / 60.0), 0);
    EXPECT_EQ(stepsOf(7200.0 + 2.0 / 60.0), 1) << "the half step waited for the next frame";
    EXPECT_EQ(stepsOf(7205.0), 15) << "a stall";
    EXPECT_FLOAT_EQ(Time::getRealDeltaTime(), 0.25f);
    EXPECT_NEAR(Time::getBacklog(), 0.0, 1e-9);
    EXPECT_EQ(stepsOf(7204.0), 0);
    EXPECT_EQ(Time::getDeltaTime(), 0.0f);
    EXPECT_EQ(stepsOf(7204.0 + 1.0 / 60.0), 1);
}

TEST_F(TimeTest, FixedStepIsOneSixtiethInSinglePrecision) {
    EXPECT_EQ(Time::getFixedDeltaTime(), 1.0f / 60.0f);
}

} // namespace
