#include "game/Settings.h"

#include "framework/DataFile.h"

#include <INIReader.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const Settings defaults;

void reject(const char* section, const char* key, const std::string& raw, const char* reason,
            const std::string& fallback) {
    std::printf("ERROR: Setting '%s' in [%s] is '%s': %s. Using %s instead.\n", key, section, raw.c_str(), reason,
                fallback.c_str());
}

std::string text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The text after "key=", empty when the key is absent or has no value.
std::string rawValue(const INIReader& reader, const char* section, const char* key) {
    return reader.Get(section, key, "");
}

// Integers are read as the settings reader reads them, in decimal, octal or
// hexadecimal, but the whole value must be the number: "320px" or "1e309"
// is not taken for 320 or 1.
int readSize(const INIReader& reader, const char* key, int fallback) {
    const std::string raw = rawValue(reader, "window", key);
    if (raw.empty()) {
        return fallback;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(raw.c_str(), &end, 0);
    const char* reason = nullptr;
    if (end == raw.c_str()) {
        reason = "not a number";
    } else if (*end != '\0') {
        reason = "not a whole number";
    } else if (value < 0) {
        reason = "it must not be negative";
    } else if (value > INT_MAX || errno == ERANGE) {
        reason = "it is far too large";
    } else {
        return static_cast<int>(value);
    }
    reject("window", key, raw, reason, std::to_string(fallback));
    return fallback;
}

float readReal(const INIReader& reader, const char* key, float fallback) {
    const std::string raw = rawValue(reader, "camera", key);
    if (raw.empty()) {
        return fallback;
    }
    char* end = nullptr;
    const double value = std::strtod(raw.c_str(), &end);
    const char* reason = nullptr;
    if (end == raw.c_str() || *end != '\0' || std::isnan(value)) {
        reason = "not a number";
    } else if (!std::isfinite(static_cast<float>(value))) {
        reason = "out of range";
    } else {
        return static_cast<float>(value);
    }
    reject("camera", key, raw, reason, text(fallback));
    return fallback;
}

std::string readTitle(const INIReader& reader, const std::string& fallback) {
    if (!reader.HasValue("window", "title")) {
        return fallback;
    }
    const std::string title = reader.GetString("window", "title", "");
    if (title.empty()) {
        std::printf("ERROR: Setting 'title' in [window] is empty. Using '%s' instead.\n", fallback.c_str());
        return fallback;
    }
    return title;
}

float checkFov(const INIReader& reader, float fov) {
    if (fov > 0.0f && fov < 180.0f) {
        return fov;
    }
    reject("camera", "fov", reader.Get("camera", "fov", ""), "it must lie between 0 and 180", text(defaults.fov));
    return defaults.fov;
}

// Both planes must lie in front of the eye, near before far; otherwise the
// projection divides by zero or turns the depth range inside out.
void checkPlanes(const INIReader& reader, Settings& settings) {
    if (!(settings.nearPlane > 0.0f)) {
        reject("camera", "near", reader.Get("camera", "near", ""), "it must be greater than 0",
               text(defaults.nearPlane));
        settings.nearPlane = defaults.nearPlane;
    }
    if (settings.nearPlane < settings.farPlane) {
        return;
    }
    std::printf("ERROR: Settings 'near' and 'far' in [camera] are %s and %s: near must be smaller than far. "
                "Using %s and %s instead.\n",
                text(settings.nearPlane).c_str(), text(settings.farPlane).c_str(), text(defaults.nearPlane).c_str(),
                text(defaults.farPlane).c_str());
    settings.nearPlane = defaults.nearPlane;
    settings.farPlane = defaults.farPlane;
}

} // namespace

Settings readSettings(const INIReader& reader) {
    Settings settings;
    settings.width = readSize(reader, "width", defaults.width);
    settings.height = readSize(reader, "height", defaults.height);
    settings.title = readTitle(reader, defaults.title);
    settings.fov = checkFov(reader, readReal(reader, "fov", defaults.fov));
    settings.nearPlane = readReal(reader, "near", defaults.nearPlane);
    settings.farPlane = readReal(reader, "far", defaults.farPlane);
    checkPlanes(reader, settings);
    return settings;
}

bool fitSizesToLimit(Settings& settings, int limit) {
    const std::string reason = "it is larger than this OpenGL can draw (" + std::to_string(limit) + ")";
    const auto fit = [&](const char* key, int& size, int fallback) {
        if (size <= limit) {
            return false;
        }
        reject("window", key, std::to_string(size), reason.c_str(), std::to_string(fallback));
        size = fallback;
        return true;
    };
    const bool widthChanged = fit("width", settings.width, defaults.width);
    const bool heightChanged = fit("height", settings.height, defaults.height);
    return widthChanged || heightChanged;
}

Settings readSettingsFile(const std::string& path) {
    // Read whole and parsed from memory: the settings reader opening the
    // file itself would wait on a FIFO and read a device without end.
    std::string text;
    std::string refusal;
    if (!readDataFile(path, kSettingsFileLimit, text, &refusal)) {
        if (!refusal.empty()) {
            std::printf("ERROR: Could not read '%s': %s\n", path.c_str(), refusal.c_str());
        }
        std::printf("ERROR: Failed to load '%s'. Using default values instead.\n", path.c_str());
        return Settings();
    }
    const INIReader reader(text.data(), text.size());
    return readSettings(reader);
}
