#include "support/Census.h"
#include "support/Gameplay.h"

#include "engine/Time.h"
#include "game/GameState.h"
#include "game/Object3D.h"
#include "game/Player.h"
#include "game/Scene.h"
#include "game/SceneManager.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

// Slow machines, the free camera and restarts together. At 5 to 8 frames a
// second every frame runs about ten world steps; F4 stops time mid-flight and
// mid-jump and lets it run again; SPACE restarts from the Game Over screen
// and jumps at the step of level 1; the mouse clicks and swipes the pieces;
// the arrows change levels. First the sequence of a lost attempt as a player
// gave it (D held until Game Over, SPACE, F4 on and off twice, SPACE at the
// step), then its neighbours with other timings, clocks and seeds.
//
// Under the sanitizers any stray read or write ends the test. After every
// sequence the game must still be whole: the course holds as many physics
// actors and particles as a fresh build of its level, the ball is where a
// ball can be, and the game plays on.
//
// CI plays each clock for a short while; TAVIX_SOAK_FULL=1 plays every clock
// with many more seeds.

namespace {

using harness::Clock;
using harness::Game;
namespace keys = harness::keys;

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

using tavixtest::Census;
using tavixtest::fullSoak;
using tavixtest::takeCensus;

// What a soak did, so that it can tell it played what it says.
struct Tally {
    int restarts = 0;
    int jumpsAtTheStep = 0;
    int freeCameraInFlight = 0;
    int clicksOnPieces = 0;
    int levelChanges = 0;
};

class SlowFrames {
public:
    SlowFrames(const Clock& clock, unsigned seed, double jitter)
        : rng(seed), jitterSeconds(jitter)
    {
        // Drawing is most of a frame's cost and changes nothing the game
        // does; a few frames a second are still drawn, the HUD lines and the
        // particle bursts with them.
        harness::Options options = gameplay::quickRun;
        options.clock = clock;
        options.renderEvery = 3;
        game = std::make_unique<Game>(options);
        baseline[1] = takeCensus(*game);
    }

    // One frame, late by up to `jitter` seconds when the clock has some.
    bool frame()
    {
        if (jitterSeconds > 0.0)
            game->stall(uniform(0.0, jitterSeconds));
        return game->frame();
    }

    void until(double clockSeconds)
    {
        while (game->realTime() < clockSeconds && game->loopRunning())
            frame();
    }

    // A key pressed for the next frame, which then runs.
    void pressNow(int key)
    {
        game->press(key);
        frame();
    }

    // D (or A) held until Game Over, then SPACE on the Game Over screen.
    void loseAndRestart(int steerKey, double endScreenSeconds)
    {
        if (game->app().frameLogic.debugMode)
            pressNow(keys::F4);
        game->hold(steerKey);
        const double limit = game->realTime() + 30.0;
        while (game->state() == GameState::Playing && game->realTime() < limit)
            frame();
        game->release(steerKey);
        ASSERT_EQ(game->state(), GameState::GameOver) << "the ball never left the course";
        until(game->realTime() + endScreenSeconds);
        pressNow(keys::Space);
        ASSERT_EQ(game->state(), GameState::Playing);
        ++tally.restarts;
    }

    // The sequence of the lost attempt, its times on the game's clock from
    // the restart, each moved by up to `spread` seconds.
    void playerSequence(double spread)
    {
        const double start = game->realTime();
        auto at = [&](double t) { return start + std::max(0.0, t + uniform(-spread, spread)); };
        // F4 on and off twice.
        for (double t : {0.0, 1.4, 3.3, 4.5}) {
            until(at(t));
            pressNow(keys::F4);
        }
        // SPACE as the ball reaches the step.
        const double limit = game->realTime() + 20.0;
        const float takeOff = -141.0f + static_cast<float>(uniform(-1.0, 1.0));
        while (game->ballPosition().x < takeOff && game->realTime() < limit && game->state() == GameState::Playing)
            frame();
        if (game->state() == GameState::Playing && game->ballPosition().x >= takeOff)
            ++tally.jumpsAtTheStep;
        pressNow(keys::Space);
        until(game->realTime() + 5.0 + uniform(0.0, 2.0));
    }

    // Random play around the same moments: F4 mid-flight and mid-jump, SPACE
    // near the step and anywhere, steering, clicks and swipes on the pieces
    // the ball comes to, restarts from Game Over.
    void neighbours(double clockSeconds)
    {
        const double end = game->realTime() + clockSeconds;
        const double f4 = uniform(0.02, 0.15);
        const double space = uniform(0.02, 0.2);
        const double click = uniform(0.0, 0.25);
        const double steer = uniform(0.0, 0.1);
        while (game->realTime() < end && game->loopRunning()) {
            const glm::vec3 ball = game->ballPosition();
            const bool atStep = ball.x > -142.0f && ball.x < -138.5f;
            const bool inFlight = ball.y > 2.6f;
            if (chance(inFlight ? 2.0 * f4 : f4)) {
                game->press(keys::F4);
                tally.freeCameraInFlight += inFlight ? 1 : 0;
            }
            if (chance(atStep ? 0.5 : space))
                game->press(keys::Space);
            if (chance(steer)) {
                const int key = chance(0.5) ? keys::D : keys::A;
                game->isHeld(key) ? game->release(key) : game->hold(key);
            }
            if (chance(click))
                pointAtAPiece();
            else if (chance(0.15))
                swipeOn();
            if (game->state() == GameState::LevelCompleted)
                game->press(keys::Left);
            frame();
        }
        game->releaseAll();
        game->mouseUp();
    }

    // The right arrow and back (when asked), then level 1 again.
    void backToLevelOne(bool visitLevelTwo)
    {
        if (visitLevelTwo) {
            pressNow(keys::Right);
            frame();
            ++tally.levelChanges;
            checkWhole(true);
            until(game->realTime() + uniform(0.2, 1.5));
        }
        while (game->level() > 1 && game->loopRunning()) {
            pressNow(keys::Left);
            frame();
        }
        if (game->state() != GameState::Playing)
            pressNow(keys::Space);
    }

    // A level built in the last frame: its census is the level's baseline.
    void checkFresh() { checkWhole(true); }

    // The game is still whole: the level's course as its fresh build had
    // it, give or take the pieces the player clicked away, and a ball that
    // is somewhere.
    void checkWhole(bool freshBuild = false)
    {
        const int level = game->level();
        const Census now = takeCensus(*game);
        if (freshBuild && !baseline.count(level))
            baseline[level] = now;
        if (baseline.count(level)) {
            const Census& fresh = baseline[level];
            EXPECT_LE(now.actors, fresh.actors) << "level " << level;
            EXPECT_EQ(now.triangleMeshes, fresh.triangleMeshes) << "level " << level;
            EXPECT_EQ(now.particles, fresh.particles) << "level " << level;
            EXPECT_EQ(now.buffers, fresh.buffers) << "level " << level;
        }
        ASSERT_NE(game->ball(), nullptr);
        EXPECT_TRUE(finite(game->ballPosition())) << "the ball is lost in level " << level;
        EXPECT_TRUE(finite(game->ballVelocity())) << "the ball is lost in level " << level;
    }

    std::unique_ptr<Game> game;
    Tally tally;

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); }
    bool chance(double p) { return uniform(0.0, 1.0) < p; }

    // The cursor on a piece of the course where the next frame's camera sees
    // it, and the button down (or up) there.
    void pointAtAPiece()
    {
        const auto pieces = game->find<Object3D>();
        if (pieces.empty())
            return;
        Object3D* piece = pieces[static_cast<std::size_t>(uniform(0.0, static_cast<double>(pieces.size()))) %
                                 pieces.size()];
        const glm::vec3 where =
            piece->getActor() ? glm::vec3(piece->getActor()->getGlobalPose()[3]) : piece->transform.getPosition();
        if (const auto onScreen = game->project(game->nextFrameCamera(), where)) {
            game->moveCursor(*onScreen);
            if (chance(0.7)) {
                game->mouseDown();
                ++tally.clicksOnPieces;
            } else {
                game->mouseUp();
            }
        }
    }

    // The button comes up somewhere else: a swipe, or a plain release.
    void swipeOn()
    {
        game->moveCursor(game->cursor() +
                         glm::vec2(static_cast<float>(uniform(-120.0, 120.0)), static_cast<float>(uniform(-120.0, 120.0))));
        game->mouseUp();
    }

    std::mt19937 rng;
    double jitterSeconds;
    std::map<int, Census> baseline;
};

struct SoakClock {
    Clock clock;
    // Each frame late by up to this many seconds.
    double jitter;
    const char* name;
};

// Steady slow clocks, the player's 5.7 fps among them, and irregular ones.
const SoakClock kClocks[] = {
    {Clock::steady(5.7), 0.0, "5.7 fps"},
    {Clock::steady(5.0), 0.0, "5 fps"},
    {Clock::steady(8.0), 0.0, "8 fps"},
    {Clock::steady(8.0), 0.08, "irregular 5 to 8 fps"},
    {Clock::stalls(6.3), 0.02, "6 fps with stalls"},
};

class SlowFramesSoak : public testing::TestWithParam<SoakClock> {
protected:
    void SetUp() override { testing::internal::CaptureStdout(); }
    void TearDown() override
    {
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure())
            std::cout << log.substr(log.size() > 20000 ? log.size() - 20000 : 0);
        Time::setTimeScale(1.0f);
    }
};

TEST_P(SlowFramesSoak, LostAttemptsFreeCameraAndRestartsLeaveTheGameWhole)
{
    const SoakClock& c = GetParam();
    const int seeds = fullSoak() ? 12 : 1;
    Tally total;
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
        SlowFrames play(c.clock, static_cast<unsigned>(seed), c.jitter);
        const int sequences = fullSoak() ? 6 : 2;
        for (int i = 0; i < sequences; ++i) {
            SCOPED_TRACE("sequence " + std::to_string(i + 1));
            play.loseAndRestart(i % 2 == 0 ? keys::D : keys::A, i == 0 ? 0.3 : 1.0);
            ASSERT_FALSE(HasFatalFailure());
            play.checkFresh();
            play.playerSequence(i == 0 ? 0.0 : 1.0);
            play.checkWhole();
            play.neighbours(fullSoak() ? 25.0 : 8.0);
            play.checkWhole();
            play.backToLevelOne(i % 2 == 1);
            ASSERT_TRUE(play.game->loopRunning());
            play.checkWhole();
            ASSERT_FALSE(HasFatalFailure());
        }
        total.restarts += play.tally.restarts;
        total.jumpsAtTheStep += play.tally.jumpsAtTheStep;
        total.freeCameraInFlight += play.tally.freeCameraInFlight;
        total.clicksOnPieces += play.tally.clicksOnPieces;
        total.levelChanges += play.tally.levelChanges;
    }
    std::fprintf(stderr, "%s: %d restarts, %d jumps at the step, %d free-camera switches in flight, %d clicks on pieces, %d level changes\n",
                 c.name, total.restarts, total.jumpsAtTheStep, total.freeCameraInFlight, total.clicksOnPieces,
                 total.levelChanges);
    // It played what it says it plays.
    EXPECT_GE(total.restarts, 2 * seeds);
    EXPECT_GE(total.jumpsAtTheStep, 1);
    EXPECT_GE(total.freeCameraInFlight, 1);
    EXPECT_GE(total.clicksOnPieces, 1);
    EXPECT_GE(total.levelChanges, 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, SlowFramesSoak, testing::ValuesIn(kClocks),
                         [](const testing::TestParamInfo<SoakClock>& clock) {
                             std::string name;
                             for (const char ch : std::string(clock.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

} // namespace
