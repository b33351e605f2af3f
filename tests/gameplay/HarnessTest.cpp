#include "tools/harness/Courses.h"

#include "engine/Time.h"
#include "game/GameState.h"
#include "game/SwipeObstacle.h"

#include <gtest/gtest.h>

namespace {

using harness::Game;

struct Recording {
    std::vector<glm::vec3> ball;
    std::vector<glm::vec3> gates;
    // The game time each frame simulated, in steps.
    std::vector<double> frameSteps;
};

// The start of level 4 with a jump, steering and a swipe, recording the
// ball and the gates every frame.
Recording playTheStartOfLevel4(const harness::Options& options)
{
    Game game(options);
    harness::goToLevel(game, 4);
    Recording run;
    harness::Script recorder;
    recorder.until(
        [&run, last = -1.0](Game& g) mutable {
            run.ball.push_back(g.ballPosition());
            run.gates.push_back(harness::worldPosition(g.find<SwipeObstacle>().front()));
            if (last >= 0.0)
                run.frameSteps.push_back((g.gameTime() - last) / Time::getFixedDeltaTime());
            last = g.gameTime();
            return false;
        },
        "never", 1000000);
    harness::Script s;
    s.meanwhile(recorder);
    s.meanwhile(harness::Script().swipe(harness::nearest<SwipeObstacle>({-184.729f, 3.29182f, -4.28635f}),
                                        harness::Swipe::Up, harness::started))
        .lane(-1.4f)
        .jumpAt(-239.6f)
        .lane(-4.06f)
        .wait(1.2);
    const harness::ScriptResult result = s.run(game);
    // The recorder never ends, so the run reports it as unfinished.
    EXPECT_NE(result.failure.find("not done when the script ended"), std::string::npos) << result.failure;
    EXPECT_EQ(game.state(), GameState::Playing);
    return run;
}

TEST(Harness, EveryFrameCoversOnePhysicsStepAndDrawingChangesNothing)
{
    const Recording drawn = playTheStartOfLevel4(harness::Options{256, 256, 1, harness::Clock()});
    const Recording skipped = playTheStartOfLevel4(harness::Options{128, 128, 7, harness::Clock()});
    ASSERT_GT(drawn.ball.size(), 60u);
    // The ideal clock runs exactly one step in every frame.
    for (double steps : drawn.frameSteps)
        ASSERT_NEAR(steps, 1.0, 1e-6);
    ASSERT_EQ(drawn.ball.size(), skipped.ball.size());
    for (std::size_t i = 0; i < drawn.ball.size(); ++i) {
        ASSERT_EQ(drawn.ball[i], skipped.ball[i]) << "frame " << i;
        ASSERT_EQ(drawn.gates[i], skipped.gates[i]) << "frame " << i;
    }
    // The swipe lifted the gate and the jump reached the next slab.
    EXPECT_GT(drawn.gates.back().y, 3.3f);
    EXPECT_LT(drawn.ball.back().z, -3.0f);
    EXPECT_GT(drawn.ball.back().y, 0.9f);
}

// What scripts time their jumps by: each frame's steps, foreseen before the
// frame by the game's own clock and counted after it, also across the
// display clock's stall and a stall asked for. The steady counts leave out
// the game's first frame and the frames after a stall.
TEST(Harness, EachFramesStepsAreForeseenAndCounted)
{
    Game game(harness::Options{128, 128, 60, harness::Clock::display(60.0, 1000.0, true)});
    long mispredicted = 0;
    long stalled = 0;
    bool asked = false;
    // 12 s of the clock: the clock's own stall comes at 10 s, the one asked
    // for at 5 s.
    while (game.realTime() < 12.0) {
        if (!asked && game.realTime() >= 5.0) {
            game.stall(0.5);
            asked = true;
        }
        const int foreseen = game.stepsNextFrame();
        ASSERT_TRUE(game.frame());
        mispredicted += foreseen != game.stepsLastFrame() ? 1 : 0;
        if (game.lastFrameStalled()) {
            ++stalled;
            EXPECT_EQ(game.stepsLastFrame(), 15) << "a stall hands out a quarter second";
        }
    }
    EXPECT_EQ(mispredicted, 0);
    EXPECT_EQ(stalled, 2);
    const harness::StepCounts& all = game.stepCounts();
    const harness::StepCounts& steady = game.steadyStepCounts();
    EXPECT_EQ(all.total(), game.frameCount());
    EXPECT_EQ(steady.total(), game.frameCount() - 1 - stalled);
    EXPECT_EQ(all.of(15), stalled);
    EXPECT_EQ(steady.share(1), 1.0) << steady.describe();

    game.resetStepCounts();
    EXPECT_EQ(game.stepCounts().total(), 0);
    ASSERT_TRUE(game.frame());
    EXPECT_EQ(game.stepCounts().describe(), "1:1");
    EXPECT_EQ(game.steadyStepCounts().describe(), "1:1");
}

} // namespace
