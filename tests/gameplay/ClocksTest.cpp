#include "support/Gameplay.h"
#include "tools/harness/Courses.h"
#include "tools/harness/Recording.h"

#include "engine/Time.h"
#include "game/GameState.h"
#include "game/Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

// The game plays the same whatever the machine's frame rate: the courses are
// played to their ends by the same scripts with the clocks players have, the
// game keeps its pace (1.75 s of game time per second), the ball takes the
// same way as with the ideal clock of one step per frame, frames locked to a
// display run the display's steps whatever the jitter of the clock's
// readings, a stall slows the game for a moment instead of throwing the ball
// ahead, and a key tapped within one frame still counts.

namespace {

using gameplay::report;
using harness::Clock;
using harness::Game;
using harness::ScriptResult;

constexpr double gamePace = 1.75;

// As quick as the ideal clock's runs: about three frames drawn per second of
// the clock, whatever the frame rate.
harness::Options quickRunAt(const Clock& clock)
{
    harness::Options options = gameplay::quickRun;
    options.clock = clock;
    const double fps = clock.kind == Clock::Jitter ? 60.0 : clock.fps;
    options.renderEvery = std::max(1, static_cast<int>(std::lround(options.renderEvery * fps / 60.0)));
    return options;
}

// Where the ball of the run recorded with the ideal clock was at the given
// game time, from the start of level 1.
float recordedX(double gameSeconds)
{
    static const auto run = harness::loadRun(TAVIX_TEST_DATA_DIR "/gameplay/level1-at-60fps.run");
    if (!run)
        return NAN;
    const double step = (1.0f / 60.0f) * static_cast<float>(gamePace);
    const double frame = gameSeconds / step - 1.0; // after frame i, i + 1 steps have run
    std::size_t before = 0;
    std::size_t after = 0;
    for (std::size_t i = 0; i < run->ball.size(); ++i) {
        if (!run->ball[i])
            continue;
        if (static_cast<double>(i) <= frame)
            before = i;
        else {
            after = i;
            break;
        }
    }
    const double share = (frame - static_cast<double>(before)) / static_cast<double>(after - before);
    return static_cast<float>(run->ball[before]->x + share * (run->ball[after]->x - run->ball[before]->x));
}

std::string clockName(const ::testing::TestParamInfo<Clock>& info)
{
    std::string name = info.param.describe();
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Plays every course to its end, each at the pace of the game unless the
// clock stalls, and checks where the ball is after 30 s of game time against
// the run recorded with one step a frame.
void playEveryCourse(Game& game, bool keepsPace)
{
    constexpr double checkAt = 30.0;
    float xAtCheck = NAN;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        harness::Script play = harness::completeLevel(level);
        if (level == 1) {
            // Where the ball is after 30 s of game time (between two frames:
            // back from the first frame past it at the ball's speed).
            const double start = game.gameTime();
            harness::Script watch;
            watch.until(
                [&xAtCheck, start](Game& g) {
                    const double late = g.gameTime() - start - checkAt;
                    if (late < 0.0)
                        return false;
                    xAtCheck = g.ballPosition().x - g.ballVelocity().x * static_cast<float>(late);
                    return true;
                },
                "30 s of game time");
            play = harness::Script().meanwhile(watch).append(play);
        }
        const ScriptResult played = play.run(game);
        ASSERT_TRUE(played.completed) << report(played);
        EXPECT_EQ(game.state(), GameState::LevelCompleted);
        if (keepsPace) {
            EXPECT_NEAR(played.gameSeconds / played.seconds, gamePace, 0.01 * gamePace);
        }
        if (level < 5) {
            const ScriptResult next = harness::continueToNextLevel().run(game);
            ASSERT_TRUE(next.completed) << report(next);
        }
    }
    std::printf("ball x after 30 s of game time: %.3f (recorded with one step a frame: %.3f)\n", xAtCheck,
                recordedX(checkAt));
    EXPECT_NEAR(xAtCheck, recordedX(checkAt), 1.0f);
}

class ClockTest : public ::testing::TestWithParam<Clock> {};

TEST_P(ClockTest, EveryCourseIsPlayedToItsEndAtThePaceOfTheGame)
{
    Game game(quickRunAt(GetParam()));
    playEveryCourse(game, true);
}

INSTANTIATE_TEST_SUITE_P(Players, ClockTest,
                         ::testing::Values(Clock::steady(15.0), Clock::steady(30.0), Clock::steady(60.0),
                                           Clock::steady(144.0), Clock::steady(240.0), Clock::jitter(1),
                                           Clock::jitter(2)),
                         clockName);

// Frames locked to the display, each reading off its tick by up to a
// millisecond: the courses are played to their ends as with any clock, and
// the frames run the display's steps (one a frame at 60 Hz, two at 30 Hz),
// not a count that the readings' jitter flips from frame to frame. Counted
// are the frames after start-up: not the game's first frame, and not the
// frames after a stall, which run the 15 steps of a capped backlog by design.
class DisplayTest : public ::testing::TestWithParam<Clock> {};

TEST_P(DisplayTest, EveryCourseIsPlayedToItsEndWithTheDisplaysStepsEveryFrame)
{
    const Clock& clock = GetParam();
    Game game(quickRunAt(clock));
    playEveryCourse(game, !clock.withStalls);
    if (HasFatalFailure())
        return;

    const harness::StepCounts& steady = game.steadyStepCounts();
    const long stalled = game.stepCounts().total() - steady.total() - 1;
    const int expected = static_cast<int>(std::lround(60.0 / clock.fps));
    std::printf("%s: steps=%s (%ld frames after stalls not counted)\n", clock.describe().c_str(),
                steady.describe().c_str(), stalled);
    EXPECT_GE(steady.share(expected), 0.99) << "steps=" << steady.describe();
    if (clock.withStalls) {
        EXPECT_GE(stalled, 10) << "the game stalled every 10 s";
    }
}

INSTANTIATE_TEST_SUITE_P(Displays, DisplayTest,
                         ::testing::Values(Clock::display(60.0, 1000.0), Clock::display(30.0, 1000.0),
                                           Clock::display(60.0, 1000.0, true), Clock::display(30.0, 1000.0, true)),
                         clockName);

// The pace holds at the ends of the range of frame rates and in between.
class PaceTest : public ::testing::TestWithParam<Clock> {};

TEST_P(PaceTest, GameTimeRunsAtTheGamesPace)
{
    Game game(quickRunAt(GetParam()));
    // Ten seconds of the clock into level 1, as it is played.
    const ScriptResult played = harness::completeLevel(1).run(game, 10.0);
    ASSERT_EQ(game.state(), GameState::Playing) << report(played);
    EXPECT_GE(played.seconds, 10.0);
    EXPECT_NEAR(played.gameSeconds / played.seconds, gamePace, 0.01 * gamePace);
}

INSTANTIATE_TEST_SUITE_P(Rates, PaceTest,
                         ::testing::Values(Clock::steady(12.0), Clock::steady(23.976), Clock::steady(45.0),
                                           Clock::steady(57.0), Clock::steady(63.5), Clock::steady(99.5),
                                           Clock::steady(300.0), Clock::display(57.0, 1000.0),
                                           Clock::display(63.5, 1000.0), Clock::display(59.94, 1000.0)),
                         clockName);

// A stall of a second (the machine was busy, the process was stopped) is
// caught up by a quarter second of steps at most: the ball moves no further
// than that in the frame after it, and goes on as before.
TEST(Stall, MovesTheBallNoFurtherThanAQuarterSecondOfSteps)
{
    Game game(gameplay::quickRun);
    game.runUntil([] { return false; }, 120);
    ASSERT_EQ(game.state(), GameState::Playing);
    const glm::vec3 before = game.ballPosition();
    const double gameBefore = game.gameTime();
    game.stall(1.0);
    ASSERT_TRUE(game.frame());
    const double stepTime = Time::getFixedDeltaTime();
    EXPECT_NEAR(game.gameTime() - gameBefore, 15.0 * stepTime, 1e-6);
    // Each step starts with the push (5 / 15 on top of the speed limit).
    const float speedLimit = game.ball()->getSpeed();
    const float fastest = speedLimit * (1.0f + 1.0f / 15.0f);
    EXPECT_LE(game.ballPosition().x - before.x, fastest * 15.0f * static_cast<float>(stepTime) + 1e-3f);
    game.runUntil([] { return false; }, 60);
    EXPECT_EQ(game.state(), GameState::Playing);
    EXPECT_NEAR(game.ballVelocity().x, speedLimit, 1e-3f);
}

// Keys tapped quicker than a frame lasts (common at low frame rates).
TEST(Taps, AKeyPressedAndReleasedWithinOneFrameCounts)
{
    Game game(gameplay::quickRun);
    ASSERT_TRUE(game.runUntil([&] { return game.ball()->getWasGrounded(); }, 120));
    game.tap(harness::keys::Space);
    ASSERT_TRUE(game.runUntil([&] { return game.ballVelocity().y > 3.0f; }, 3)) << "the ball jumps";

    harness::goToLevel(game, 6);
    ASSERT_TRUE(game.runUntil([&] { return game.state() == GameState::GameFinished; }, 5));
    game.tap(harness::keys::Space);
    EXPECT_FALSE(game.frame()) << "SPACE on the closing screen ends the game";
}

} // namespace
