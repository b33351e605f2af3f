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

TEST_F(TimeTest, FixedStepIsOneSixtiethInSinglePrecision) {
    EXPECT_EQ(Time::getFixedDeltaTime(), 1.0f / 60.0f);
}

} // namespace
