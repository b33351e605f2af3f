#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/objl/Vector.h"

// Text helpers of the OBJ and MTL readers. White space is the blank and the
// tab only.
namespace objl {

// The first token of the line; empty for an empty or blank line.
[[nodiscard]] std::string leadingToken(const std::string& line);
// Everything after the first token, without leading and trailing white space.
[[nodiscard]] std::string afterLeadingToken(const std::string& line);
// Splits in at every occurrence of token. Two separators in a row give an
// empty element, a leading separator an empty first element; a trailing one
// adds nothing.
void splitString(const std::string& in, std::vector<std::string>& out, const std::string& token);

// The element an OBJ index names: 1 is the first, -1 the last read so far.
// Null when the text names no element (0, not a number, or beyond the list).
[[nodiscard]] const Vector2* elementByObjIndex(const std::vector<Vector2>& list, std::string_view indexText);
[[nodiscard]] const Vector3* elementByObjIndex(const std::vector<Vector3>& list, std::string_view indexText);

} // namespace objl
