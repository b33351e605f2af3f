#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

// Looks at the program's window from outside, the way a window manager
// would: through its own connection to the X display.

namespace tavixtest {

class XWindowProbe {
public:
    // Connects to $DISPLAY; connected() is false when that fails.
    XWindowProbe();
    ~XWindowProbe();
    XWindowProbe(const XWindowProbe&) = delete;
    XWindowProbe& operator=(const XWindowProbe&) = delete;

    [[nodiscard]] bool connected() const { return display_ != nullptr; }

    // Waits for a mapped window with this title that belongs to process pid
    // (any process when pid is 0); true when found.
    [[nodiscard]] bool waitForWindow(const std::string& title, long pid, std::chrono::milliseconds timeout);
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

    // The window's pixel at (x, y) from the top-left corner, as 8-bit RGB.
    [[nodiscard]] std::optional<std::array<int, 3>> pixel(int x, int y) const;
    // Waits until the pixel at (x, y) is accepted.
    [[nodiscard]] bool waitForPixel(int x, int y, const std::function<bool(const std::array<int, 3>&)>& accept,
                                    std::chrono::milliseconds timeout) const;
    // Waits until the pixel at (x, y) is within tolerance of rgb.
    [[nodiscard]] bool waitForPixel(int x, int y, std::array<int, 3> rgb, int tolerance,
                                    std::chrono::milliseconds timeout) const;

    // Asks the window to close, as a click on its close button does.
    void requestClose() const;
    // Presses one key in the window, holds it and lets it go, as a keyboard
    // would. keysym: an X key name such as "Right" or "space".
    void pressKey(const std::string& keysym, std::chrono::milliseconds hold) const;

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace tavixtest
