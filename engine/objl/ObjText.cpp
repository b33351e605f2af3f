/*
 * Gives std::string copies of the shared parse helpers' views, a split at any separator string,
 * and the lookup of OBJ's 1-based and negative indices.
 */
#include "engine/objl/ObjText.h"

#include "engine/objl/ObjParse.h"

namespace objl {

std::string leadingToken(const std::string& line)
{
    return std::string(parse::leadingToken(line));
}

std::string afterLeadingToken(const std::string& line)
{
    return std::string(parse::afterLeadingToken(line));
}

void splitString(const std::string& in, std::vector<std::string>& out, const std::string& token)
{
    out.clear();
    std::string temp;
    for (size_t i = 0; i < in.size(); ++i) {
        const std::string_view test = std::string_view(in).substr(i, token.size());
        if (test == token) {
            if (temp.empty()) {
                out.emplace_back();
            } else {
                out.push_back(temp);
                temp.clear();
                // Trace "a//b" with "/": "a" is pushed at the first slash, the second finds temp
                // empty and pushes an empty element, and the last character ends the loop with
                // "b".
                i += token.size() - 1;
            }
        } else if (i + token.size() >= in.size()) {
            temp += in.substr(i);
            out.push_back(temp);
            break;
        } else {
            temp += in[i];
        }
    }
}

namespace {

// Negative indices count back from the last element read so far.
template <typename T>
const T* element(const std::vector<T>& list, std::string_view indexText)
{
    long long index = 0;
    // parseInteger reads only the leading integer, so "3abc" names the third element.
    if (!parse::parseInteger(indexText, index))
        return nullptr;
    const long long size = static_cast<long long>(list.size());
    // With five elements, -1 gives list[4] and -5 gives list[0]; -6 and 0 pass neither test.
    if (index < 0 && index >= -size)
        return &list[static_cast<size_t>(size + index)];
    if (index > 0 && index <= size)
        return &list[static_cast<size_t>(index - 1)];
    return nullptr;
}

} // namespace

const Vector2* elementByObjIndex(const std::vector<Vector2>& list, std::string_view indexText)
{
    return element(list, indexText);
}

const Vector3* elementByObjIndex(const std::vector<Vector3>& list, std::string_view indexText)
{
    return element(list, indexText);
}

} // namespace objl
