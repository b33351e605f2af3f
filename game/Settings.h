#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class INIReader;

// The most characters of one line (its end not counted) that the settings
// reader takes.
extern const std::size_t kSettingsLineLimit;

// The most pixels a window may be wide or tall: X keeps a window's extent
// in signed 16-bit numbers, and its server has been seen to crash on a
// window of 32768 pixels. A larger size is refused as it is read.
inline constexpr int kWindowSystemSizeLimit = 32767;

// The six values of assets/settings.ini, holding their defaults until read.
struct Settings {
    int width = 800;
    int height = 800;
    std::string title = "Tavix";
    float fov = 60.0f;
    float nearPlane = 0.1f;
    float farPlane = 80.0f;
};

// Reads the settings over the defaults. A key that is missing keeps its
// default quietly; a value that is there but cannot be used (not wholly a
// number, a size not written in decimal, a negative size, a field of view
// outside 0 to 180, a near plane behind the eye or not in front of the far
// plane, an empty title) is named on the console and its default used
// instead, so that the camera never gets a broken projection. A width or
// height larger than the window system holds (kWindowSystemSizeLimit) is
// named, and the window falls back to the default size, width and height
// both, as for every size refused (see fitSizesToLimit and
// fitSizesToMemory). A width or height of 0 is named and kept: the window
// cannot be made, and start-up stops there. A title's control characters
// and bytes that are not UTF-8 are written as \xNN, and said so.
[[nodiscard]] Settings readSettings(const INIReader& reader);

// Reads the settings from the text of a settings file, as readSettings does.
// A zero byte is read as the text \x00, and said so. A line longer than the
// reader takes is passed over and named (by its key, when it holds one of
// the settings), so that the key keeps its default; a title on such a line
// is kept cut where the reader cuts it, and said so. A setting whose value
// ends within the reader's limit is read, however long the comment after it.
[[nodiscard]] Settings readSettingsText(const std::string& text);

// Reads the settings file at path and its values as readSettingsText does. A
// file that is missing or cannot be read (not a regular file, too large) is
// named on the console and every setting keeps its default.
[[nodiscard]] Settings readSettingsFile(const std::string& path);

// Before the window is made: a width or height beyond what the driver can
// render into (limit, in pixels) is named, and both fall back to the
// default size. A limit of 0 or less could not be read: then a size larger
// than the default in either direction is refused, saying so; a smaller one
// needs no limit. True when the sizes changed.
[[nodiscard]] bool fitSizesToLimit(Settings& settings, int limit);

// Before the window is made: a width and height with which the game would
// take more than half of the machine's memory (physicalMemory bytes) are
// named with their figures, and both fall back to the default size. The game's
// cost is estimated as baseBytes, which it takes at any size, and
// bytesPerPixel for each pixel of the window (see RenderTargets.h). Half,
// because the game holds its peak for as long as it runs, and the system,
// the desktop and the player's other programs need the rest: with 24 GiB
// every display size up to 7680 x 4320 (about 3.1 GiB) is kept and
// 16384 x 16384 (about 24 GiB) refused; with 4 GiB, 7680 x 4320 is refused.
// Sizes the driver cannot draw are left to fitSizesToLimit. A size of no
// more pixels than the default is kept. When physicalMemory is 0 (the
// machine does not say) every size is kept: refusing would take from the
// player every size above the default on such a machine, and the window
// system's and the driver's limits still apply. True when they changed.
[[nodiscard]] bool fitSizesToMemory(Settings& settings, std::uint64_t baseBytes, std::uint64_t bytesPerPixel,
                                    std::uint64_t physicalMemory);
