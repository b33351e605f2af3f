#include "game/Settings.h"

#include "framework/DataFile.h"

#include <INIReader.h>
#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

// The reader's line buffer holds INI_MAX_LINE bytes with the terminating
// zero; the line's end goes to the next read.
const std::size_t kSettingsLineLimit = INI_MAX_LINE - 1;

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

namespace {

// A line longer than the settings reader takes, and the setting on it.
struct LongLine {
    int number = 0;
    std::size_t length = 0;
    // Lower case, as the reader compares them; the key is empty when the
    // line holds no setting.
    std::string section;
    std::string key;
};

std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The settings reader's view of the lines: the section they are in and
// whether a setting came last (an indented line then continues it).
struct LineState {
    std::string section;
    bool afterSetting = false;
};

// Reads one line as the settings reader does, updating state; the key of a
// setting on it (lower case), or empty.
std::string readLine(const std::string& line, bool first, LineState& state) {
    std::size_t start = first && line.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::size_t indent = start;
    while (start < line.size() && isSpace(line[start])) {
        ++start;
    }
    std::size_t end = line.size();
    while (end > start && isSpace(line[end - 1])) {
        --end;
    }
    if (start == end || line[start] == ';' || line[start] == '#') {
        return "";
    }
    if (state.afterSetting && start > indent) {
        return ""; // continues the setting above
    }
    if (line[start] == '[') {
        const std::size_t close = line.find(']', start);
        if (close != std::string::npos && close < end) {
            state.section = lowerCase(line.substr(start + 1, close - start - 1));
            state.afterSetting = false;
        }
        return "";
    }
    // The key runs to the first '=' or ':'; a ';' after a space starts a comment.
    for (std::size_t i = start; i < end; ++i) {
        if (line[i] == ';' && i > start && isSpace(line[i - 1])) {
            return "";
        }
        if (line[i] == '=' || line[i] == ':') {
            std::size_t keyEnd = i;
            while (keyEnd > start && isSpace(line[keyEnd - 1])) {
                --keyEnd;
            }
            state.afterSetting = true;
            return lowerCase(line.substr(start, keyEnd - start));
        }
    }
    return "";
}

// The text as the settings reader gets it. The reader would cut a line
// longer than it takes and read the rest as lines of their own, so that a
// value lost its end and the rest of a comment could pass for a setting:
// such a line is passed over whole, and found. Only the title is kept, cut
// where the reader cuts it.
std::string fitLinesToReader(std::string text, std::vector<LongLine>& longLines) {
    // The reader stops at the first zero byte.
    text.resize(std::strlen(text.c_str()));
    std::string fitted;
    fitted.reserve(text.size());
    LineState state;
    int number = 0;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t next = text.find('\n', begin);
        next = next == std::string::npos ? text.size() : next + 1;
        std::string line = text.substr(begin, next - begin);
        begin = next;
        ++number;
        std::string ending;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            ending.insert(ending.begin(), line.back());
            line.pop_back();
        }
        const bool blank = line.find_first_not_of(" \t\v\f\r") == std::string::npos;
        if (line.size() <= kSettingsLineLimit || blank) {
            readLine(line, number == 1, state);
            fitted += (blank ? std::string() : line) + ending;
            continue;
        }
        LineState after = state;
        LongLine found;
        found.number = number;
        found.length = line.size();
        found.section = state.section;
        found.key = readLine(line, number == 1, after);
        longLines.push_back(found);
        if (found.section == "window" && found.key == "title") {
            const std::string cut = line.substr(0, characterBoundary(line, kSettingsLineLimit));
            readLine(cut, number == 1, state);
            fitted += cut;
        }
        fitted += ending;
    }
    return fitted;
}

const char* const kSettingKeys[][2] = {{"window", "width"}, {"window", "height"}, {"window", "title"},
                                       {"camera", "fov"},   {"camera", "near"},   {"camera", "far"}};

bool isSetting(const LongLine& line) {
    for (const auto& setting : kSettingKeys) {
        if (line.section == setting[0] && line.key == setting[1]) {
            return true;
        }
    }
    return false;
}

std::string defaultText(const std::string& key) {
    if (key == "width" || key == "height") {
        return std::to_string(key == "width" ? defaults.width : defaults.height);
    }
    return text(key == "fov" ? defaults.fov : key == "near" ? defaults.nearPlane : defaults.farPlane);
}

// Names each setting found on a line too long (once), and counts the others.
void reportLongLines(const std::vector<LongLine>& longLines, const INIReader& reader) {
    std::set<std::string> named;
    int others = 0;
    int firstOther = 0;
    for (const LongLine& line : longLines) {
        if (!isSetting(line) || !named.insert(line.section + "." + line.key).second) {
            if (others++ == 0) {
                firstOther = line.number;
            }
            continue;
        }
        std::printf("ERROR: Setting '%s' in [%s] is on a line of %zu characters, more than the %zu the settings "
                    "reader takes",
                    line.key.c_str(), line.section.c_str(), line.length, kSettingsLineLimit);
        if (line.key == "title") {
            std::printf(": the title is cut to its first %zu characters.\n",
                        reader.GetString("window", "title", "").size());
        } else if (reader.HasValue(line.section, line.key)) {
            std::printf("; the line is passed over.\n");
        } else {
            std::printf(". Using %s instead.\n", defaultText(line.key).c_str());
        }
    }
    if (others == 1) {
        std::printf("ERROR: Line %d of the settings is longer than the %zu characters the settings reader takes; it "
                    "is passed over.\n",
                    firstOther, kSettingsLineLimit);
    } else if (others > 1) {
        std::printf("ERROR: %d lines of the settings, the first line %d, are longer than the %zu characters the "
                    "settings reader takes; they are passed over.\n",
                    others, firstOther, kSettingsLineLimit);
    }
}

// Whether a line of text is longer than the settings reader takes.
bool hasLongLine(const std::string& text) {
    for (std::size_t begin = 0; begin < text.size();) {
        const void* found = std::memchr(text.data() + begin, '\n', text.size() - begin);
        const std::size_t end = found != nullptr ? std::size_t(static_cast<const char*>(found) - text.data())
                                                 : text.size();
        if (end - begin > kSettingsLineLimit) {
            return true;
        }
        begin = end + 1;
    }
    return false;
}

} // namespace

Settings readSettingsText(const std::string& text) {
    if (!hasLongLine(text)) {
        const INIReader reader(text.data(), text.size());
        return readSettings(reader);
    }
    std::vector<LongLine> longLines;
    const std::string fitted = fitLinesToReader(text, longLines);
    const INIReader reader(fitted.data(), fitted.size());
    reportLongLines(longLines, reader);
    return readSettings(reader);
}

bool fitSizesToBudget(Settings& settings, std::uint64_t bytesPerPixel, std::uint64_t budget) {
    if (settings.width <= 0 || settings.height <= 0 || bytesPerPixel == 0) {
        return false;
    }
    const std::uint64_t pixels = std::uint64_t(settings.width) * std::uint64_t(settings.height);
    if (pixels <= budget / bytesPerPixel) {
        return false;
    }
    const auto gibibytes = [](double value) { return text(value / double(std::uint64_t(1) << 30)); };
    const double bytes = double(pixels) * double(bytesPerPixel);
    std::printf("ERROR: Settings 'width' and 'height' in [window] are %d and %d: the render targets of such a "
                "window would take %s GiB, more than %s GiB. Using %d and %d instead.\n",
                settings.width, settings.height, gibibytes(bytes).c_str(), gibibytes(double(budget)).c_str(), defaults.width,
                defaults.height);
    settings.width = defaults.width;
    settings.height = defaults.height;
    return true;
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
    return readSettingsText(text);
}
