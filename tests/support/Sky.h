#pragma once

#include <array>

namespace tavixtest {

// Whether a pixel of the game's window shows the sky, the clear colour
// (1.0, 0.4, 0.9): full red, strong blue, less green. Tone mapping may lift
// green and blue, never above red, and an empty window (black) never passes.
// Seen only once a frame has reached the window.
inline bool showsTheSky(const std::array<int, 3>& rgb) {
    const int red = rgb[0], green = rgb[1], blue = rgb[2];
    return red >= 230 && green <= red - 20 && blue >= green;
}

} // namespace tavixtest
