#include "support/Gameplay.h"
#include "tools/harness/Courses.h"
#include "tools/harness/Recording.h"

#include "game/GameState.h"

#include <gtest/gtest.h>

#include <glm/gtx/string_cast.hpp>

#include <algorithm>
#include <cstdio>

namespace {

using gameplay::quickRun;
using harness::Game;

// Level 1 as it was played and recorded with one physics step per frame
// (tests/data/gameplay): the same input, frame by frame, has to take the
// ball the same way and over the goal line.
TEST(Replay, TheRecordedRunOfLevel1TakesTheBallTheSameWay)
{
    const auto run = harness::loadRun(TAVIX_TEST_DATA_DIR "/gameplay/level1-at-60fps.run");
    ASSERT_TRUE(run.has_value());
    ASSERT_GT(run->inputs.size(), 2000u);

    Game game(quickRun);
    ASSERT_EQ(game.level(), 1);
    float worst = 0.0f;
    for (std::size_t i = 0; i < run->inputs.size(); ++i) {
        ASSERT_TRUE(game.replay(run->inputs[i]));
        if (!run->ball[i])
            continue;
        const glm::vec3 offBy = glm::abs(game.ballPosition() - *run->ball[i]);
        worst = std::max({worst, offBy.x, offBy.y, offBy.z});
        ASSERT_LT(worst, 1e-3f) << "frame " << i + 1 << ": ball " << glm::to_string(game.ballPosition())
                                << ", recorded " << glm::to_string(*run->ball[i]);
    }
    std::printf("largest difference from the recorded run: %g\n", static_cast<double>(worst));
    EXPECT_EQ(game.state(), GameState::LevelCompleted);
}

} // namespace
