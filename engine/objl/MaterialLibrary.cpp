#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "engine/objl/ObjFileLoader.h"
#include "engine/objl/ObjParse.h"
#include "framework/DataFile.h"

namespace objl {

namespace {

// A colour statement needs exactly three numbers; otherwise it changes nothing.
bool readColour(std::string_view values, Vector3& colour)
{
    std::string_view temp[3];
    float c[3];
    if (parse::splitFields(values, temp, 3) != 3)
        return false;
    for (size_t k = 0; k < 3; ++k)
        if (!parse::parseFloat(temp[k], c[k]))
            return false;
    colour = Vector3(c[0], c[1], c[2]);
    return true;
}

// A value statement without a usable number changes nothing.
bool readScalar(std::string_view value, float& field)
{
    return parse::parseFloat(value, field);
}

bool readInteger(std::string_view value, int32_t& field)
{
    long long parsed = 0;
    if (!parse::parseInteger(value, parsed) || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    field = static_cast<int32_t>(parsed);
    return true;
}

std::string* textureField(Material& m, std::string_view token)
{
    if (token == "map_Ka")
        return &m.map_Ka;
    if (token == "map_Kd")
        return &m.map_Kd;
    if (token == "map_Ks")
        return &m.map_Ks;
    if (token == "map_Ns")
        return &m.map_Ns;
    if (token == "map_d")
        return &m.map_d;
    if (token == "map_Bump" || token == "map_bump" || token == "bump")
        return &m.map_bump;
    return nullptr;
}

// Applies one statement to the material; false when its value is unusable.
bool applyStatement(Material& m, std::string_view token, std::string_view value, size_t lineNumber,
                    parse::CutNames& cut)
{
    if (token == "Ka")
        return readColour(value, m.Ka);
    if (token == "Kd")
        return readColour(value, m.Kd);
    if (token == "Ks")
        return readColour(value, m.Ks);
    if (token == "Ns")
        return readScalar(value, m.Ns);
    if (token == "Ni")
        return readScalar(value, m.Ni);
    if (token == "d")
        return readScalar(value, m.d);
    if (token == "illum")
        return readInteger(value, m.illum);
    if (std::string* map = textureField(m, token))
        *map = cut.keep(value, lineNumber);
    return true;
}

} // namespace

std::string ObjFileLoader::libraryNameProblem(std::string_view path)
{
    // The system would open another name than the one given, or none.
    const size_t control = parse::firstControlByte(path);
    if (control != std::string::npos)
        return "its name holds the control byte " + printableText(path.substr(control, 1));
    if (!parse::hasSuffix(path, ".mtl"))
        return "its name does not end in .mtl";
    return "";
}

bool ObjFileLoader::readMaterialLibrary(const std::string& path, std::string* refusal)
{
    const std::string why = libraryNameProblem(path);
    if (!why.empty()) {
        if (refusal)
            *refusal = why;
        return false;
    }
    DataFile file(path, kModelFileLimit);
    return readMaterialLibrary(file, path, refusal);
}

bool ObjFileLoader::readMaterialLibrary(DataFile& file, const std::string& path, std::string* refusal)
{
    // A library adds a material at least: once the model has as many as it
    // may, later libraries are not read.
    const size_t before = materials.size();
    const auto refuse = [&](std::string why) {
        if (refusal)
            *refusal = std::move(why);
        return false;
    };
    if (!file.isOpen())
        return refuse(file.missing() ? "it is missing" : file.problem());
    const auto tooMany = [&] {
        return refuse((before == 0 ? "it has more than " : "it brings the model's materials to more than ") +
                      std::to_string(kMostModelMaterials) + " materials");
    };
    if (before >= kMostModelMaterials)
        return tooMany();
    std::string text;
    if (!file.readRest(text))
        return refuse(file.problem());

    Material tempMaterial;
    bool materialSeen = false;
    bool full = false;
    parse::MalformedLines malformed;
    parse::CutNames cut;
    parse::forEachLine(text, [&](std::string_view curline, size_t lineNumber) {
        const std::string_view token = parse::leadingToken(curline);
        if (token == "newmtl") {
            if (materialSeen) {
                if (materials.size() + 1 >= kMostModelMaterials) {
                    full = true; // this one would be one too many
                    return false;
                }
                materials.push_back(tempMaterial);
                tempMaterial = Material();
            } else {
                materialSeen = true;
            }
            tempMaterial.name = curline.size() > 7 ? cut.keep(parse::afterLeadingToken(curline), lineNumber) : "none";
        } else if (!applyStatement(tempMaterial, token, parse::afterLeadingToken(curline), lineNumber, cut)) {
            malformed.note(lineNumber);
        }
        return true;
    });
    if (full) {
        // Reading stops at the first material too many, and the library adds none.
        materials.erase(materials.begin() + std::ptrdiff_t(before), materials.end());
        return tooMany();
    }
    // The last material is kept even when the file named none.
    materials.push_back(tempMaterial);
    malformed.report(path);
    cut.report(path);
    return true;
}

} // namespace objl
