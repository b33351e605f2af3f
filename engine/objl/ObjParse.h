#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/objl/Vector.h"

// Fast helpers shared by the OBJ and MTL readers. They work on views into the
// file's text and never read past a view's end.
namespace objl::parse {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

[[nodiscard]] std::string_view leadingToken(std::string_view line);
[[nodiscard]] std::string_view afterLeadingToken(std::string_view line);

// Splits at runs of blanks and tabs, so that "1  2\t3" gives three values.
// Stores at most maxFields views and returns the number of fields found.
size_t splitFields(std::string_view text, std::string_view* fields, size_t maxFields);

// Splits a face corner at "/": "1//3" gives 1, an empty part and 3; a
// trailing "/" adds nothing. Stores at most three parts and returns the count.
size_t splitCorner(std::string_view corner, std::string_view* parts);

// Reads the longest number at the start of text, as strtof does. False, with
// value left as it was, when there is none or when it is not finite
// (overflow, "inf", "nan").
[[nodiscard]] bool parseFloat(std::string_view text, float& value);
// Reads the longest base-10 integer at the start of text, as strtol does.
// False when there is none or when it does not fit.
[[nodiscard]] bool parseInteger(std::string_view text, long long& value);

// The view without a carriage return left by CR LF line ends.
[[nodiscard]] inline std::string_view stripCarriageReturn(std::string_view line)
{
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

[[nodiscard]] bool hasSuffix(std::string_view path, std::string_view suffix);

// Calls handle(line, lineNumber) for every line, without its line feed or a
// trailing carriage return. A last line without a line feed counts; a line
// feed at the end of the text does not start another line. A handler that
// returns a bool stops the reading by returning false.
template <typename Handler>
void forEachLine(std::string_view text, Handler&& handle)
{
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = stripCarriageReturn(text.substr(pos, end - pos));
        if constexpr (std::is_same_v<decltype(handle(line, lineNumber)), bool>) {
            if (!handle(line, ++lineNumber))
                return;
        } else {
            handle(line, ++lineNumber);
        }
        pos = end + 1;
    }
}

// Counts the malformed statements of one file and names the first.
struct MalformedLines {
    size_t count = 0;
    size_t firstLine = 0;

    void note(size_t lineNumber)
    {
        if (count++ == 0)
            firstLine = lineNumber;
    }
    void report(const std::string& path) const;
};

// Cuts the names of one file to kMostNameBytes, counts the names cut and
// names the first.
struct CutNames {
    size_t count = 0;
    size_t firstLine = 0;
    size_t firstLength = 0;

    [[nodiscard]] std::string keep(std::string_view name, size_t lineNumber);
    void report(const std::string& path) const;
};

// The first control byte (0x00 to 0x1F, 0x7F) of text, or npos: no file
// name of the game's data holds one.
[[nodiscard]] size_t firstControlByte(std::string_view text);

} // namespace objl::parse
