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
    std::printf("ERROR: Setting '%s' in [%s] is '%s': %s. Using %s instead.\n", key, section, loggedName(raw).c_str(),
                reason, fallback.c_str());
}

// Every size refused for being one the game cannot open falls back the same
// way: the window opens at the default size.
std::string defaultSize() { return std::to_string(defaults.width) + " x " + std::to_string(defaults.height); }

std::string text(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The text after "key=", empty when the key is absent or has no value.
std::string rawValue(const INIReader& reader, const char* section, const char* key) {
    return reader.Get(section, key, "");
}

// Sizes are whole numbers in decimal, and the whole value must be the number:
// "0640" is 640, while "0x280", "320px" or "1e309" is not taken for 0, 320 or
// 1. A size of 0 is named and kept: no window can be made of it, and start-up
// stops at the window. A size larger than the window system holds sets
// tooLarge: the window then falls back to the default size.
int readSize(const INIReader& reader, const char* key, const char* dimension, int fallback, bool& tooLarge) {
    const std::string raw = rawValue(reader, "window", key);
    if (raw.empty()) {
        return fallback;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(raw.c_str(), &end, 10);
    const char* reason = nullptr;
    if (end == raw.c_str()) {
        reason = "not a number";
    } else if (*end != '\0') {
        reason = "not a whole number";
    } else if (value < 0) {
        reason = "it must not be negative";
    } else if (value > kWindowSystemSizeLimit || errno == ERANGE) {
        const std::string why = "it is larger than the window system holds (" +
                                std::to_string(kWindowSystemSizeLimit) + ")";
        reject("window", key, raw, why.c_str(), defaultSize());
        tooLarge = true;
        return fallback;
    } else {
        if (value == 0) {
            std::printf("ERROR: Setting '%s' in [window] is '%s': no window can be 0 pixels %s, and the game stops at "
                        "start-up.\n",
                        key, loggedName(raw).c_str(), dimension);
        }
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
    } else if (!std::isfinite(static_cast<float>(value)) || (value != 0.0 && static_cast<float>(value) == 0.0f)) {
        // Too large for a float, or too small: a value written as nonzero is not taken for 0.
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
    // The window manager gets no control characters and only UTF-8.
    std::string shown = printableText(title);
    if (shown != title) {
        std::printf("ERROR: Setting 'title' in [window] holds control characters or bytes that are not UTF-8; they "
                    "are written as \\xNN: '%s'.\n",
                    loggedName(shown).c_str());
    }
    return shown;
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
    bool tooLarge = false;
    settings.width = readSize(reader, "width", "wide", defaults.width, tooLarge);
    settings.height = readSize(reader, "height", "tall", defaults.height, tooLarge);
    if (tooLarge) {
        settings.width = defaults.width;
        settings.height = defaults.height;
    }
    settings.title = readTitle(reader, defaults.title);
    settings.fov = checkFov(reader, readReal(reader, "fov", defaults.fov));
    settings.nearPlane = readReal(reader, "near", defaults.nearPlane);
    settings.farPlane = readReal(reader, "far", defaults.farPlane);
    checkPlanes(reader, settings);
    return settings;
}

bool fitSizesToLimit(Settings& settings, int limit) {
    // Unread, the limit decides nothing: only a size no larger than the
    // default, which a refused size falls back to, is kept.
    const std::string reason = limit > 0 ? "it is larger than this OpenGL can draw (" + std::to_string(limit) + ")"
                                         : "this OpenGL's limits could not be read";
    bool refused = false;
    const auto fit = [&](const char* key, int size, int fallback) {
        if (size > (limit > 0 ? limit : fallback)) {
            reject("window", key, std::to_string(size), reason.c_str(), defaultSize());
            refused = true;
        }
    };
    fit("width", settings.width, defaults.width);
    fit("height", settings.height, defaults.height);
    if (refused) {
        settings.width = defaults.width;
        settings.height = defaults.height;
    }
    return refused;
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
    // A title is kept as far as the reader takes it: its length then.
    bool titleKept = false;
    std::size_t titleLength = 0;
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

// What the settings reader takes of one line holding a setting.
struct SettingLine {
    std::string key;        // lower case; empty when the line holds no setting
    std::size_t value = 0;  // where the value starts
    std::size_t end = 0;    // where the value ends: before an inline comment and the blanks before it
};

// Reads one line as the settings reader does, updating state.
SettingLine readLine(const std::string& line, bool first, LineState& state) {
    SettingLine setting;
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
        return setting;
    }
    if (state.afterSetting && start > indent) {
        return setting; // continues the setting above
    }
    if (line[start] == '[') {
        const std::size_t close = line.find(']', start);
        if (close != std::string::npos && close < end) {
            state.section = lowerCase(line.substr(start + 1, close - start - 1));
            state.afterSetting = false;
        }
        return setting;
    }
    // The key runs to the first '=' or ':'; a ';' after a space starts a comment.
    for (std::size_t i = start; i < end; ++i) {
        if (line[i] == ';' && i > start && isSpace(line[i - 1])) {
            return setting;
        }
        if (line[i] == '=' || line[i] == ':') {
            std::size_t keyEnd = i;
            while (keyEnd > start && isSpace(line[keyEnd - 1])) {
                --keyEnd;
            }
            state.afterSetting = true;
            setting.key = lowerCase(line.substr(start, keyEnd - start));
            // The value: from the first character after the separator that is
            // no blank, to a ';' after a blank (not the separator itself).
            std::size_t valueEnd = i + 1;
            while (valueEnd < end && !(line[valueEnd] == ';' && valueEnd > i + 1 && isSpace(line[valueEnd - 1]))) {
                ++valueEnd;
            }
            while (valueEnd > i + 1 && isSpace(line[valueEnd - 1])) {
                --valueEnd;
            }
            setting.value = i + 1;
            while (setting.value < valueEnd && isSpace(line[setting.value])) {
                ++setting.value;
            }
            setting.end = valueEnd;
            return setting;
        }
    }
    return setting;
}

// The text as the settings reader gets it. The reader would cut a line
// longer than it takes and read the rest as lines of their own, so that a
// value lost its end and the rest of a comment could pass for a setting:
// such a line is passed over whole, and found. A setting whose value ends
// within the reader's limit, before an inline comment, is kept without the
// comment. Only the title is kept cut where the reader cuts it.
std::string fitLinesToReader(const std::string& text, std::vector<LongLine>& longLines) {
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
        const SettingLine setting = readLine(line, number == 1, after);
        if (!setting.key.empty() && setting.end <= kSettingsLineLimit) {
            // The comment alone is too long.
            state = after;
            fitted += line.substr(0, setting.end) + ending;
            continue;
        }
        LongLine found;
        found.number = number;
        found.length = line.size();
        found.section = state.section;
        found.key = setting.key;
        if (found.section == "window" && found.key == "title") {
            const std::string cut = line.substr(0, characterBoundary(line, kSettingsLineLimit));
            LineState cutState = state;
            const SettingLine title = readLine(cut, number == 1, cutState);
            // Nothing of the title within the limit: the line is passed over.
            if (title.end > title.value) {
                state = cutState;
                fitted += cut;
                found.titleKept = true;
                found.titleLength = title.end - title.value;
            }
        }
        longLines.push_back(found);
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
    if (key == "title") {
        return "'" + defaults.title + "'";
    }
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
        if (line.titleKept) {
            std::printf(": the title is cut to its first %zu characters.\n", line.titleLength);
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

// The settings reader stops at the first zero byte, so that "6<NUL>40"
// would read as 6 and nothing after it would count. Each is read as the four
// characters \x00 instead, as log lines show it, and said so once.
std::string withoutZeroBytes(const std::string& text) {
    const std::size_t zeros = std::size_t(std::count(text.begin(), text.end(), '\0'));
    if (zeros == 0) {
        return text;
    }
    std::string readable;
    readable.reserve(text.size() + 3 * zeros);
    for (const char c : text) {
        if (c == '\0') {
            readable += "\\x00";
        } else {
            readable += c;
        }
    }
    if (zeros == 1) {
        std::printf("ERROR: The settings hold a zero byte; it is read as the text \\x00.\n");
    } else {
        std::printf("ERROR: The settings hold %zu zero bytes; each is read as the text \\x00.\n", zeros);
    }
    return readable;
}

} // namespace

Settings readSettingsText(const std::string& fileText) {
    const std::string text = withoutZeroBytes(fileText);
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

bool fitSizesToMemory(Settings& settings, std::uint64_t baseBytes, std::uint64_t bytesPerPixel,
                      std::uint64_t physicalMemory) {
    if (settings.width <= 0 || settings.height <= 0 || physicalMemory == 0) {
        return false;
    }
    const std::uint64_t pixels = std::uint64_t(settings.width) * std::uint64_t(settings.height);
    const std::uint64_t defaultPixels = std::uint64_t(defaults.width) * std::uint64_t(defaults.height);
    // Half the machine's memory: the rest is for the system, the desktop and
    // the other programs the player runs beside the game.
    const std::uint64_t allowed = physicalMemory / 2;
    // Compared without the product, which the largest sizes would overflow.
    const bool fits = allowed >= baseBytes && (bytesPerPixel == 0 || pixels <= (allowed - baseBytes) / bytesPerPixel);
    // Falling back gains nothing for a size no larger than the default.
    if (fits || pixels <= defaultPixels) {
        return false;
    }
    const auto mebibytes = [](double bytes) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", std::round(bytes / double(std::uint64_t(1) << 20)));
        return std::string(buffer);
    };
    const double cost = double(baseBytes) + double(pixels) * double(bytesPerPixel);
    std::printf("ERROR: Settings 'width' and 'height' in [window] are %d and %d: with such a window the game would "
                "take about %s MiB (%s MiB and %s bytes a pixel), more than half of this machine's %s MiB of memory "
                "(%s MiB). Using %s instead.\n",
                settings.width, settings.height, mebibytes(cost).c_str(), mebibytes(double(baseBytes)).c_str(),
                std::to_string(bytesPerPixel).c_str(), mebibytes(double(physicalMemory)).c_str(),
                mebibytes(double(allowed)).c_str(), defaultSize().c_str());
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
