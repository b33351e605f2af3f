/*
 * Saves and loads recorded runs as text: a header line, then one line per frame. saveRun writes
 * held keys and cursor as "=" when they match the previous frame, and the ball only on every
 * ballEvery-th frame and the last. parseRun reads a line by starting from the previous frame's
 * input and overwriting only the fields that are not "=". Events are written out again on every
 * line. loadRun turns a key code that is no number into a failed load.
 */
#include "tools/harness/Recording.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

namespace harness {

// One line per frame: held keys | cursor | events | ball. A field equal to
// the previous frame's is written as "="; the ball is left empty on frames
// that do not note it. Events: k<key> and r<key> for a key press and
// release, d and u for mouse button 0 going down and up.
namespace {

std::string heldText(const std::vector<int>& held)
{
    std::string text;
    for (int key : held)
        text += (text.empty() ? "" : ",") + std::to_string(key);
    return text;
}

std::string cursorText(glm::vec2 cursor)
{
    char text[64];
    // Nine significant digits are enough for a float to read back to the same value.
    std::snprintf(text, sizeof text, "%.9g,%.9g", cursor.x, cursor.y);
    return text;
}

std::string eventsText(const std::vector<InputEvent>& events)
{
    std::string text;
    for (const InputEvent& e : events) {
        if (!text.empty())
            text += ",";
        switch (e.kind) {
        case InputEvent::KeyPress:
            text += "k" + std::to_string(e.key);
            break;
        case InputEvent::KeyRelease:
            text += "r" + std::to_string(e.key);
            break;
        case InputEvent::MouseDown:
            text += "d";
            break;
        case InputEvent::MouseUp:
            text += "u";
            break;
        }
    }
    return text;
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    // getline drops a trailing empty field, so one is added. "=|=||" then splits into four fields,
    // the last empty. An empty text gives no fields.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

} // namespace

bool saveRun(const std::string& path, const RecordedRun& run, int ballEvery)
{
    std::ofstream out(path);
    out << "tavix-run 1\n";
    // "-" is something heldText and cursorText never produce, so the first frame is always written
    // in full.
    std::string lastHeld = "-";
    std::string lastCursor = "-";
    for (std::size_t i = 0; i < run.inputs.size(); ++i) {
        const FrameInput& input = run.inputs[i];
        const std::string held = heldText(input.held);
        const std::string cursor = cursorText(input.cursor);
        out << (held == lastHeld ? "=" : held) << "|" << (cursor == lastCursor ? "=" : cursor) << "|"
            << eventsText(input.events) << "|";
        lastHeld = held;
        lastCursor = cursor;
        // With ballEvery 60 and 130 frames, the ball is written after frames 60, 120 and 130
        // (indices 59, 119, 129).
        const bool noted = (i + 1) % static_cast<std::size_t>(ballEvery) == 0 || i + 1 == run.inputs.size();
        if (noted && i < run.ball.size() && run.ball[i]) {
            char text[96];
            std::snprintf(text, sizeof text, "%.9g %.9g %.9g", run.ball[i]->x, run.ball[i]->y, run.ball[i]->z);
            out << text;
        }
        out << "\n";
    }
    return static_cast<bool>(out);
}

namespace {

std::optional<RecordedRun> parseRun(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != "tavix-run 1")
        return std::nullopt;
    RecordedRun run;
    FrameInput last;
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = split(line, '|');
        if (fields.size() != 4)
            return std::nullopt;
        // Starting from the previous frame carries over the held keys and the cursor for "="
        // fields; events never carry over. An empty held field gives no keys.
        FrameInput input = last;
        input.events.clear();
        if (fields[0] != "=") {
            input.held.clear();
            for (const std::string& key : split(fields[0], ','))
                input.held.push_back(std::stoi(key));
        }
        if (fields[1] != "=" && std::sscanf(fields[1].c_str(), "%f,%f", &input.cursor.x, &input.cursor.y) != 2)
            return std::nullopt;
        for (const std::string& event : split(fields[2], ',')) {
            if (event.empty())
                continue;
            if (event[0] == 'k')
                input.events.push_back({InputEvent::KeyPress, std::stoi(event.substr(1))});
            else if (event[0] == 'r')
                input.events.push_back({InputEvent::KeyRelease, std::stoi(event.substr(1))});
            else
                input.events.push_back({event[0] == 'd' ? InputEvent::MouseDown : InputEvent::MouseUp, 0});
        }
        glm::vec3 ball;
        // An empty or unreadable ball field still adds an empty entry, so ball[i] stays matched to
        // inputs[i].
        if (!fields[3].empty() && std::sscanf(fields[3].c_str(), "%f %f %f", &ball.x, &ball.y, &ball.z) == 3)
            run.ball.emplace_back(ball);
        else
            run.ball.emplace_back();
        run.inputs.push_back(input);
        last = input;
    }
    return run;
}

} // namespace

std::optional<RecordedRun> loadRun(const std::string& path)
{
    try {
        // std::stoi throws on a key code that is no number or out of range; that ends up here as a
        // failed load.
        return parseRun(path);
    } catch (const std::exception&) {
        // A key code that is no number.
        return std::nullopt;
    }
}

} // namespace harness
