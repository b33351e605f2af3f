/*
 * Reads OBJ and MTL line text without copying it: tokens, fields and corner parts are views into
 * the caller's line, where only spaces and tabs count as blanks. Numbers go through
 * std::from_chars first, and std::strtof or std::strtoll take the forms it rejects. MalformedLines
 * and CutNames gather counts over a whole file, and each prints at most one warning line from
 * report.
 */
#include "engine/objl/ObjParse.h"

#include "engine/objl/ObjFileLoader.h"
#include "framework/DataFile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace objl::parse {

std::string_view leadingToken(std::string_view line)
{
    size_t start = 0;
    while (start < line.size() && isBlank(line[start]))
        ++start;
    size_t end = start;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    return line.substr(start, end - start);
}

std::string_view afterLeadingToken(std::string_view line)
{
    size_t pos = 0;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    while (pos < line.size() && !isBlank(line[pos]))
        ++pos;
    while (pos < line.size() && isBlank(line[pos]))
        ++pos;
    if (pos == line.size())
        return {};
    // line[pos] is not blank here, so the backward scan stops at pos at the latest; "a  b c "
    // gives "b c".
    size_t last = line.size() - 1;
    while (isBlank(line[last]))
        --last;
    return line.substr(pos, last - pos + 1);
}

size_t splitFields(std::string_view text, std::string_view* fields, size_t maxFields)
{
    size_t count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos == text.size())
            break;
        size_t end = pos;
        while (end < text.size() && !isBlank(text[end]))
            ++end;
        // Fields past maxFields are still counted but not stored, so a count above maxFields tells
        // the caller the text held too many.
        if (count < maxFields)
            fields[count] = text.substr(pos, end - pos);
        ++count;
        pos = end;
    }
    return count;
}

size_t splitCorner(std::string_view corner, std::string_view* parts)
{
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        // Trace "1//3": "1" ends at the first slash, the empty piece between the slashes is kept,
        // and "3" follows, for a count of 3. A count above three means parts that were not stored.
        const size_t slash = corner.find('/', start);
        if (slash == std::string_view::npos) {
            // The piece after the last separator counts only when it is not empty.
            if (start < corner.size()) {
                if (count < 3)
                    parts[count] = corner.substr(start);
                ++count;
            }
            return count;
        }
        if (count < 3)
            parts[count] = corner.substr(start, slash - start);
        ++count;
        start = slash + 1;
    }
}

namespace {

bool startsLikeNumber(std::string_view text)
{
    const char c = text.front();
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool stoppedAtHexMark(const char* stop, const char* end)
{
    // from_chars reads "0x1A" as 0 and stops at the x, while strtof reads the whole hexadecimal
    // number, so such text takes the strtof path.
    return stop != end && (*stop == 'x' || *stop == 'X');
}

} // namespace

bool parseFloat(std::string_view text, float& value)
{
    // from_chars rounds like strtof but skips no white space, takes no "+" and
    // no hexadecimal: those rare forms go the slow way through strtof.
    if (!text.empty() && startsLikeNumber(text)) {
        float parsed = 0.0f;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // Any from_chars failure, overflow included, falls through to strtof, whose infinite
        // result for an overflow is then refused.
        if (error == std::errc() && !stoppedAtHexMark(stop, text.data() + text.size())) {
            // "-inf" and "-nan" are numbers to from_chars, not to a model.
            if (!std::isfinite(parsed))
                return false;
            value = parsed;
            return true;
        }
    }
    // strtof needs a terminated string, hence the copy. It also skips leading white space and
    // takes "+", "inf" and "nan"; the last two are refused below.
    const std::string copy(text);
    char* stop = nullptr;
    const float parsed = std::strtof(copy.c_str(), &stop);
    if (stop == copy.c_str() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool parseInteger(std::string_view text, long long& value)
{
    if (!text.empty() && (std::isdigit(static_cast<unsigned char>(text.front())) || text.front() == '-')) {
        long long parsed = 0;
        const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (error == std::errc()) {
            value = parsed;
            return true;
        }
        // A number too large for long long is refused here. Other failures, such as a lone "-", go
        // to strtoll, which also handles a leading "+" or blank.
        if (error == std::errc::result_out_of_range)
            return false;
    }
    const std::string copy(text);
    char* stop = nullptr;
    // errno is cleared first, so ERANGE afterwards can only come from this call.
    errno = 0;
    const long long parsed = std::strtoll(copy.c_str(), &stop, 10);
    if (stop == copy.c_str() || errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

bool hasSuffix(std::string_view path, std::string_view suffix)
{
    // The size test keeps substr from being given a start before the view.
    return path.size() >= suffix.size() && path.substr(path.size() - suffix.size()) == suffix;
}

void MalformedLines::report(const std::string& path) const
{
    if (count > 0)
        std::cout << "[OBJ] Warning: " << count << " malformed line" << (count == 1 ? "" : "s") << " in '" << loggedName(path)
                  << "' (first at line " << firstLine << ")" << std::endl;
}

std::string CutNames::keep(std::string_view name, size_t lineNumber)
{
    if (name.size() <= kMostNameBytes)
        return std::string(name);
    // Only the first cut name's line and length are recorded; later ones only add to the count.
    if (count++ == 0) {
        firstLine = lineNumber;
        firstLength = name.size();
    }
    return std::string(name.substr(0, characterBoundary(name, kMostNameBytes)));
}

void CutNames::report(const std::string& path) const
{
    if (count > 0)
        std::cout << "[OBJ] Warning: " << count << (count == 1 ? " name" : " names") << " in '" << loggedName(path)
                  << (count == 1 ? "' is" : "' are") << " longer than " << kMostNameBytes
                  << " bytes and kept cut to them (first at line " << firstLine << ", of " << firstLength
                  << " bytes)" << std::endl;
}

size_t firstControlByte(std::string_view text)
{
    for (size_t k = 0; k < text.size(); ++k) {
        // The unsigned cast keeps bytes of 0x80 and above, such as those of UTF-8 characters, from
        // comparing as negative and so below 0x20.
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte < 0x20 || byte == 0x7F)
            return k;
    }
    return std::string_view::npos;
}

} // namespace objl::parse
