#pragma once

// A played run kept as a file: the input of every frame and where the ball
// was. Replaying the input on the same course gives the same run, which lets
// a test hold today's game against a run recorded earlier.

#include "tools/harness/Game.h"

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

namespace harness {

// Notes the ball every `ballEvery` frames (and after the last one).
[[nodiscard]] bool saveRun(const std::string& path, const RecordedRun& run, int ballEvery = 6);
// Empty when the file cannot be read or is not a recorded run.
[[nodiscard]] std::optional<RecordedRun> loadRun(const std::string& path);

} // namespace harness
