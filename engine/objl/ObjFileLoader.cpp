#include "engine/objl/ObjFileLoader.h"

#include <iostream>
#include <string_view>
#include <unordered_map>

#include "engine/objl/ObjParse.h"
#include "engine/objl/ObjText.h"
#include "framework/DataFile.h"

namespace objl {

namespace {

// Reads the coordinates of a "v", "vt" or "vn" line. Missing values and
// values that are not finite numbers read as 0, so that the line still
// counts and later indices keep naming the elements the file meant; false
// tells the caller to report the line.
bool readCoordinates(std::string_view values, float* out, size_t wanted, size_t required)
{
    std::string_view fields[3];
    const size_t found = parse::splitFields(values, fields, wanted);
    bool good = found >= required;
    for (size_t k = 0; k < wanted; ++k) {
        out[k] = 0.0f;
        if (k < found && !parse::parseFloat(fields[k], out[k])) {
            out[k] = 0.0f;
            good = false;
        }
    }
    return good;
}

bool fail(std::vector<Vertex>& out)
{
    out.clear();
    return false;
}

bool buildFace(std::vector<Vertex>& out, const std::vector<Vector3>& positions,
               const std::vector<Vector2>& textureCoordinates, const std::vector<Vector3>& normals,
               std::string_view corners)
{
    out.clear();
    Vertex vVert; // Fields a corner does not set keep the previous corner's values.
    bool normalMissing = false;
    size_t pos = 0;
    while (pos < corners.size()) {
        while (pos < corners.size() && parse::isBlank(corners[pos]))
            ++pos;
        size_t end = pos;
        while (end < corners.size() && !parse::isBlank(corners[end]))
            ++end;
        if (end == pos)
            break;
        std::string_view svert[3];
        const size_t parts = parse::splitCorner(corners.substr(pos, end - pos), svert);
        pos = end;
        if (parts == 0 || parts > 3)
            continue;

        const Vector3* position = elementByObjIndex(positions, svert[0]);
        if (!position)
            return fail(out);
        vVert.position = *position;
        vVert.textureCoordinate = Vector2();
        if (parts == 2 || (parts == 3 && !svert[1].empty())) {
            const Vector2* tc = elementByObjIndex(textureCoordinates, svert[1]);
            if (!tc)
                return fail(out);
            vVert.textureCoordinate = *tc;
        }
        if (parts == 3) {
            const Vector3* normal = elementByObjIndex(normals, svert[2]);
            if (!normal)
                return fail(out);
            vVert.normal = *normal;
        } else {
            normalMissing = true;
        }
        out.push_back(vVert);
    }

    // Without normals in the file, every corner gets the face's normal from
    // its first three corners (not normalised, pointing to the back of a
    // counter-clockwise face).
    if (normalMissing && out.size() >= 3) {
        const Vector3 A = out[0].position - out[1].position;
        const Vector3 B = out[2].position - out[1].position;
        const Vector3 normal = cross(A, B);
        for (Vertex& v : out)
            v.normal = normal;
    }
    return true;
}

// The state of one readObjFile call: the file's lists and the mesh being built.
class ObjReader {
public:
    ObjReader(ObjFileLoader& loader, const std::string& path) : loader_(loader), path_(path) {}

    void readLine(std::string_view line, size_t lineNumber);
    void finish();

private:
    void name(std::string_view line, std::string_view token);
    void face(std::string_view corners, size_t lineNumber);
    void useMaterial(std::string_view line);
    void materialLibrary(std::string_view line);
    void closeMesh(const std::string& meshName);
    void printProgress() const;
    void assignMaterials();

    ObjFileLoader& loader_;
    const std::string& path_;
    std::vector<Vector3> Positions;
    std::vector<Vector2> TCoords;
    std::vector<Vector3> Normals;
    std::vector<Vertex> Vertices;
    std::vector<uint32_t> Indices;
    std::vector<std::string> MeshMatNames;
    std::string meshname;
    bool nameSeen = false;
    unsigned counter = 1000;
    std::vector<Vertex> vVerts;
    std::vector<uint32_t> iIndices;
    parse::MalformedLines malformed;
};

void ObjReader::readLine(std::string_view line, size_t lineNumber)
{
    const std::string_view token = parse::leadingToken(line);

    counter = (counter + 1) % 1000;
    if (counter == 1 && !meshname.empty())
        printProgress();

    float c[3];
    if (token == "o" || token == "g" || (!line.empty() && line[0] == 'g')) {
        name(line, token);
    } else if (token == "v") {
        if (!readCoordinates(parse::afterLeadingToken(line), c, 3, 3))
            malformed.note(lineNumber);
        Positions.emplace_back(c[0], c[1], c[2]);
    } else if (token == "vt") {
        if (!readCoordinates(parse::afterLeadingToken(line), c, 2, 1))
            malformed.note(lineNumber);
        TCoords.emplace_back(c[0], c[1]);
    } else if (token == "vn") {
        if (!readCoordinates(parse::afterLeadingToken(line), c, 3, 3))
            malformed.note(lineNumber);
        Normals.emplace_back(c[0], c[1], c[2]);
    } else if (token == "f") {
        face(parse::afterLeadingToken(line), lineNumber);
    } else if (token == "usemtl") {
        useMaterial(line);
    } else if (token == "mtllib") {
        materialLibrary(line);
    }
}

void ObjReader::name(std::string_view line, std::string_view token)
{
    const bool named = token == "o" || token == "g";
    if (!nameSeen) {
        // Geometry read before the first name becomes part of the first mesh.
        nameSeen = true;
        meshname = named ? std::string(parse::afterLeadingToken(line)) : "unnamed";
    } else if (!Indices.empty() && !Vertices.empty()) {
        closeMesh(meshname);
        meshname = std::string(parse::afterLeadingToken(line));
    } else {
        meshname = named ? std::string(parse::afterLeadingToken(line)) : "unnamed";
    }
    std::cout << std::endl;
    counter = 0;
}

void ObjReader::face(std::string_view corners, size_t lineNumber)
{
    // A face that names a missing element is left out whole: a polygon with
    // a corner less is not the shape the file describes.
    if (!buildFace(vVerts, Positions, TCoords, Normals, corners)) {
        malformed.note(lineNumber);
        return;
    }
    Vertices.insert(Vertices.end(), vVerts.begin(), vVerts.end());
    loader_.vertices.insert(loader_.vertices.end(), vVerts.begin(), vVerts.end());
    iIndices.clear();
    ObjFileLoader::triangulate(iIndices, vVerts);
    const auto meshBase = static_cast<uint32_t>(Vertices.size() - vVerts.size());
    const auto fileBase = static_cast<uint32_t>(loader_.vertices.size() - vVerts.size());
    for (uint32_t k : iIndices) {
        Indices.push_back(meshBase + k);
        loader_.indices.push_back(fileBase + k);
    }
}

void ObjReader::useMaterial(std::string_view line)
{
    MeshMatNames.emplace_back(parse::afterLeadingToken(line));
    // Every section closed by a material change carries the same suffix.
    if (!Indices.empty() && !Vertices.empty())
        closeMesh(meshname + "_2");
    counter = 0;
}

void ObjReader::materialLibrary(std::string_view line)
{
    // Libraries are found next to the model.
    std::vector<std::string> temp;
    splitString(path_, temp, "/");
    std::string pathtomat;
    if (temp.size() > 1)
        for (size_t k = 0; k + 1 < temp.size(); ++k)
            pathtomat += temp[k] + "/";
    pathtomat += parse::afterLeadingToken(line);
    std::cout << std::endl << "[OBJ] find materials in: " << pathtomat << std::endl;
    std::string refusal;
    if (!loader_.readMaterialLibrary(pathtomat, &refusal))
        std::cout << "[OBJ] Could not read material library '" << pathtomat << "': " << refusal
                  << (refusal.empty() ? "" : "; ") << "the model keeps default materials" << std::endl;
}

void ObjReader::closeMesh(const std::string& meshName)
{
    Mesh tempMesh;
    tempMesh.name = meshName;
    tempMesh.vertices = std::move(Vertices);
    tempMesh.indices = std::move(Indices);
    loader_.meshes.push_back(std::move(tempMesh));
    Vertices.clear();
    Indices.clear();
}

void ObjReader::printProgress() const
{
    std::cout << "\r- " << meshname << "\t| vertices > " << Positions.size() << "\t| texcoords > " << TCoords.size()
              << "\t| normals > " << Normals.size() << "\t| triangles > " << (Vertices.size() / 3);
    if (!MeshMatNames.empty())
        std::cout << "\t| material: " << MeshMatNames.back();
}

void ObjReader::finish()
{
    std::cout << std::endl;
    if (!Indices.empty() && !Vertices.empty())
        closeMesh(meshname);
    assignMaterials();
    malformed.report(path_);
}

// The i-th usemtl name goes to the i-th mesh, whatever order the file uses.
void ObjReader::assignMaterials()
{
    std::unordered_map<std::string_view, size_t> firstByName;
    for (size_t m = 0; m < loader_.materials.size(); ++m)
        firstByName.emplace(loader_.materials[m].name, m);
    for (size_t i = 0; i < MeshMatNames.size() && i < loader_.meshes.size(); ++i) {
        const auto found = firstByName.find(MeshMatNames[i]);
        if (found != firstByName.end())
            loader_.meshes[i].material = loader_.materials[found->second];
        else
            std::cout << "[OBJ] No material '" << MeshMatNames[i] << "' for '" << path_
                      << "': the mesh keeps the default material" << std::endl;
    }
}

} // namespace

ObjFileLoader::~ObjFileLoader()
{
    meshes.clear();
}

bool ObjFileLoader::readObjFile(const std::string& path, std::string* refusal)
{
    std::string text;
    if (!parse::hasSuffix(path, ".obj") || !readDataFile(path, kModelFileLimit, text, refusal))
        return false;
    meshes.clear();
    vertices.clear();
    indices.clear();

    ObjReader reader(*this, path);
    parse::forEachLine(text, [&](std::string_view line, size_t lineNumber) { reader.readLine(line, lineNumber); });
    reader.finish();
    return !(meshes.empty() && vertices.empty() && indices.empty());
}

bool ObjFileLoader::buildFaceVertices(std::vector<Vertex>& out, const std::vector<Vector3>& positions,
                                      const std::vector<Vector2>& textureCoordinates,
                                      const std::vector<Vector3>& normals, std::string line)
{
    return buildFace(out, positions, textureCoordinates, normals, parse::afterLeadingToken(line));
}

} // namespace objl
