#include "support/Gameplay.h"
#include "tools/harness/Courses.h"

#include "engine/Time.h"
#include "game/GameState.h"
#include "game/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Loading is not playing: the time the game takes to start up and draw its
// first frame, and the time a level build takes, is not handed to the world.
// The frames after run the steps of ordinary frames, so the same frames show
// the ball where a run whose loading took no time has it.

namespace {

using harness::Clock;
using harness::Game;

// What a run of the game did, frame by frame.
struct Played {
    std::vector<glm::vec3> ball;
    std::vector<int> steps;
};

// A level build in the middle of play.
struct Build {
    std::string name;
    std::function<void(Game&)> start;
};

struct LoadCase {
    std::string name;
    Clock clock;
    double firstFrameSeconds;
    double levelBuildSeconds;
    Build build;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

constexpr int framesBefore = 90;
constexpr int framesAfter = 120;

// The first frame is the first drawn.
Played play(const LoadCase& c, bool withLoadTime)
{
    harness::Options options{256, 256, 1, c.clock};
    if (withLoadTime) {
        options.firstFrameSeconds = c.firstFrameSeconds;
        options.levelBuildSeconds = c.levelBuildSeconds;
    }
    Game game(options);
    Played run;
    for (int frame = 0; frame < framesBefore + framesAfter; ++frame) {
        if (frame == framesBefore && c.build.start)
            c.build.start(game);
        EXPECT_TRUE(game.frame());
        // Only the first frame's drawing matters here; later ones cost time.
        game.setRenderEvery(20);
        run.ball.push_back(game.ballPosition());
        run.steps.push_back(game.stepsLastFrame());
    }
    return run;
}

class LoadTime : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadTime, IsNotPlayed)
{
    const LoadCase& c = GetParam();
    const Played quick = play(c, false);
    const Played slow = play(c, true);
    ASSERT_EQ(quick.ball.size(), slow.ball.size());

    // One step of the ball at its fastest: the push, a jump's height.
    const float oneStep = 20.0f * Time::getFixedDeltaTime();
    int furthestApart = -1;
    for (std::size_t frame = 0; frame < quick.ball.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        EXPECT_LE(slow.steps[frame], quick.steps[frame] + 1);
        EXPECT_NEAR(slow.ball[frame].x, quick.ball[frame].x, oneStep);
        EXPECT_NEAR(slow.ball[frame].y, quick.ball[frame].y, oneStep);
        if (glm::distance(slow.ball[frame], quick.ball[frame]) > oneStep && furthestApart < 0)
            furthestApart = static_cast<int>(frame) + 1;
    }
    EXPECT_EQ(furthestApart, -1) << "the ball first parts from the quick run's in frame " << furthestApart;
}

const Build levelKey{"NextLevelKey", [](Game& g) { g.press(harness::keys::Right); }};
const Build restart{"RestartAfterGameOver", [](Game& g) {
                        g.levels().setGameState(GameState::GameOver);
                        g.press(harness::keys::Space);
                    }};
const Build nextLevel{"NextLevelAfterCompleted", [](Game& g) {
                          g.levels().setGameState(GameState::LevelCompleted);
                          g.press(harness::keys::Space);
                      }};

INSTANTIATE_TEST_SUITE_P(
    Runs, LoadTime,
    testing::Values(LoadCase{"FirstFrameOfASecond", Clock(), 1.0, 0.0, {}},
                    LoadCase{"FirstFrameOfASecondAt30Fps", Clock::steady(30.0), 1.0, 0.0, {}},
                    LoadCase{"LevelKeyBuildOfASecond", Clock(), 0.0, 1.0, levelKey},
                    LoadCase{"RestartBuildOfASecond", Clock(), 0.0, 1.0, restart},
                    LoadCase{"NextLevelBuildOfASecond", Clock(), 0.0, 1.0, nextLevel},
                    LoadCase{"StartUpAndBuildsOnAJitteryDisplay", Clock::display(60.0, 1000.0), 1.0, 0.5, restart},
                    LoadCase{"StartUpAndBuildsAt12Fps", Clock::steady(12.0), 2.0, 1.0, nextLevel}),
    [](const testing::TestParamInfo<LoadCase>& test) { return test.param.name; });

} // namespace
