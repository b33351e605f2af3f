#pragma once

// The way through every course, as a player plays it, and the short scripts
// around them: losing an attempt, restarting, moving between levels.

#include "tools/harness/Script.h"

namespace harness {

// From the start of level n (1 to 5) to its Completed screen.
[[nodiscard]] Script completeLevel(int n);
// From the start of level 2 down to its lower slab, in the -z lane, with the
// first click wall of that lane clicked away.
[[nodiscard]] Script level2ToLowerSlab();
// SPACE on the Completed screen: the next level is built and played.
[[nodiscard]] Script continueToNextLevel();
// From the start of the current level: the ball rolls off the side of the
// course and falls below the death height.
[[nodiscard]] Script fallOffTheCourse();
// SPACE on the Game Over screen: the level is rebuilt and played again.
[[nodiscard]] Script restartLevel();
// SPACE on the closing screen: the game loop ends.
[[nodiscard]] Script endTheGame();

// The right arrow until the game shows level n (1 to 6).
void goToLevel(Game& game, int n);

// Effects of the player's clicks.
[[nodiscard]] bool stopped(Game& game, Object3D* object);
[[nodiscard]] bool removed(Game& game, Object3D* object);
[[nodiscard]] bool activated(Game& game, Object3D* object);
[[nodiscard]] bool started(Game& game, Object3D* object);

} // namespace harness
