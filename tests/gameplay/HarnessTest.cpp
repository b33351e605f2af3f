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
    // Each frame's time over the physics step.
    std::vector<float> frameTimes;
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
        [&run](Game& g) {
            run.ball.push_back(g.ballPosition());
            run.gates.push_back(harness::worldPosition(g.find<SwipeObstacle>().front()));
            run.frameTimes.push_back(Time::getDeltaTime() / Time::getFixedDeltaTime());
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
        .frames(40);
    const harness::ScriptResult result = s.run(game);
    // The recorder never ends, so the run reports it as unfinished.
    EXPECT_NE(result.failure.find("not done when the script ended"), std::string::npos) << result.failure;
    EXPECT_EQ(game.state(), GameState::Playing);
    return run;
}

TEST(Harness, EveryFrameCoversOnePhysicsStepAndDrawingChangesNothing)
{
    const Recording drawn = playTheStartOfLevel4(harness::Options{256, 256, 1});
    const Recording skipped = playTheStartOfLevel4(harness::Options{128, 128, 7});
    ASSERT_GT(drawn.ball.size(), 60u);
    // The frame time never exceeds one step (which would make two steps) and
    // falls short of it by rounding only.
    for (float share : drawn.frameTimes) {
        ASSERT_LE(share, 1.0f);
        ASSERT_GT(share, 0.999f);
    }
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

} // namespace
