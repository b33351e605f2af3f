#pragma once

#include <string>

class INIReader;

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
// number, a negative or huge size, a field of view outside 0 to 180, a near
// plane behind the eye or not in front of the far plane, an empty title) is
// named on the console and its default used instead, so that the camera never
// gets a broken projection. A width or height of 0 is kept: the window cannot
// be made, and start-up stops there.
[[nodiscard]] Settings readSettings(const INIReader& reader);

// Reads the settings file at path and its values as readSettings does. A
// file that is missing or cannot be read (not a regular file, too large) is
// named on the console and every setting keeps its default.
[[nodiscard]] Settings readSettingsFile(const std::string& path);

// Once a context exists: a width or height beyond what the driver can render
// into (limit, in pixels) is named and replaced by its default. True when a
// size changed.
[[nodiscard]] bool fitSizesToLimit(Settings& settings, int limit);
