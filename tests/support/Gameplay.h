#pragma once

// Shared by the tests that play levels through the gameplay harness.

#include "tools/harness/Script.h"

#include <ostream>
#include <sstream>
#include <string>

namespace harness {

// Names a clock in the tests' output, as "display 60 Hz +-1000 us".
inline void PrintTo(const Clock& clock, std::ostream* out) { *out << clock.describe(); }

} // namespace harness

namespace gameplay {

// Drawing is nearly all of a frame's cost and the game plays the same
// whichever frames are drawn: a small window, one frame in 20 drawn.
inline const harness::Options quickRun{256, 256, 20, harness::Clock()};

// Why a script run failed, with the steps it logged.
inline std::string report(const harness::ScriptResult& result)
{
    std::ostringstream text;
    text << result.failure << "\n";
    for (const std::string& line : result.log)
        text << "  " << line << "\n";
    return text.str();
}

} // namespace gameplay
