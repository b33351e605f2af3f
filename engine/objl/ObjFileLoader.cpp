#include "engine/objl/ObjFileLoader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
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

// Without normals in the file, every corner gets the face's normal from its
// first three corners (not normalised, pointing to the back of a
// counter-clockwise face).
void giveFaceNormal(std::vector<Vertex>& out)
{
    if (out.size() < 3)
        return;
    const Vector3 A = out[0].position - out[1].position;
    const Vector3 B = out[2].position - out[1].position;
    const Vector3 normal = cross(A, B);
    for (Vertex& v : out)
        v.normal = normal;
}

// Corners equal in every byte: one of them draws what both would.
bool sameCorner(const Vertex& a, const Vertex& b)
{
    return std::memcmp(&a, &b, sizeof(Vertex)) == 0;
}

// normalMissing tells whether a corner named no normal; the face's normal is
// then the caller's to give. A corner equal to the one before it adds
// nothing, nor does a last corner equal to the first: a run of repeats is
// one corner. cornerCount gets the number of corners left; out holds no more
// than one corner beyond the most a face may have, so that a face that will
// be left out costs no more than one that is kept.
bool buildFace(std::vector<Vertex>& out, const std::vector<Vector3>& positions,
               const std::vector<Vector2>& textureCoordinates, const std::vector<Vector3>& normals,
               std::string_view corners, bool& normalMissing, size_t& cornerCount)
{
    out.clear();
    Vertex vVert; // Fields a corner does not set keep the previous corner's values.
    Vertex last;
    normalMissing = false;
    cornerCount = 0;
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
        if (cornerCount > 0 && sameCorner(vVert, last))
            continue;
        last = vVert;
        if (++cornerCount <= kMostFaceCorners + 1)
            out.push_back(vVert);
    }
    if (cornerCount > 1 && sameCorner(last, out.front())) {
        if (cornerCount-- <= kMostFaceCorners + 1)
            out.pop_back();
    }
    return true;
}

// Whether the triangle has an area: its corners are neither the same nor on
// one line. Worked out in double precision, where the differences and
// products of float coordinates are exact, so that corners on one line are
// found as such and not saved by rounding.
bool hasArea(const Vector3& a, const Vector3& b, const Vector3& c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    return uy * vz - uz * vy != 0.0 || uz * vx - ux * vz != 0.0 || ux * vy - uy * vx != 0.0;
}

// Keeps the triangles of out, from first on, that have an area.
void dropTrianglesWithoutArea(std::vector<uint32_t>& out, const std::vector<Vertex>& face)
{
    size_t kept = 0;
    for (size_t t = 0; t + 2 < out.size(); t += 3) {
        if (hasArea(face[out[t]].position, face[out[t + 1]].position, face[out[t + 2]].position)) {
            out[kept++] = out[t];
            out[kept++] = out[t + 1];
            out[kept++] = out[t + 2];
        }
    }
    out.resize(kept);
}

// The folders of a path, without "." and empty parts and with ".." taken
// back where it can be.
std::vector<std::string_view> folders(std::string_view path)
{
    std::vector<std::string_view> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(pos, end - pos);
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        pos = end + 1;
    }
    return parts;
}

// Files named inside a model are read only from the folder of the game's
// data, "assets", for a model in it, and otherwise from the model's own
// folder; root gets that folder. Empty when the name, as written, stays
// inside; else why it does not.
std::string pathOutsideData(const std::string& modelPath, std::string_view name, std::string& root)
{
    const size_t slash = modelPath.rfind('/');
    const std::string_view modelFolder =
        slash == std::string::npos ? std::string_view() : std::string_view(modelPath).substr(0, slash + 1);
    std::vector<std::string_view> at = folders(modelFolder);
    size_t rootDepth = at.size();
    if (!modelPath.empty() && modelPath[0] != '/' && !at.empty() && at[0] == "assets")
        rootDepth = 1;
    root = modelPath.empty() || modelPath[0] != '/' ? "" : "/";
    for (size_t k = 0; k < rootDepth; ++k)
        root += std::string(at[k]) + (k + 1 < rootDepth ? "/" : "");
    if (root.empty())
        root = ".";

    if (!name.empty() && name.front() == '/')
        return "it is an absolute path, and only files inside '" + loggedName(root) + "' are read";
    for (const std::string_view part : folders(name)) {
        if (part == "..") {
            if (at.size() <= rootDepth)
                return "it lies outside '" + loggedName(root) + "'";
            at.pop_back();
        } else {
            at.push_back(part);
        }
    }
    return "";
}

// The path the system resolves, every link followed; empty when it cannot,
// with errno set.
std::string resolvedPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Whether the resolved path is the resolved folder or lies in it.
bool within(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

// Keeps the corners of face that indices use, in their order, and renumbers
// indices to match.
void keepUsedCorners(std::vector<Vertex>& face, std::vector<uint32_t>& indices)
{
    std::vector<uint32_t> newIndex(face.size(), 0);
    for (uint32_t k : indices)
        newIndex[k] = 1;
    uint32_t kept = 0;
    for (size_t k = 0; k < face.size(); ++k) {
        if (newIndex[k]) {
            newIndex[k] = kept;
            face[kept++] = face[k];
        }
    }
    if (kept == face.size())
        return;
    face.resize(kept);
    for (uint32_t& k : indices)
        k = newIndex[k];
}

// The state of one readObjFile call: the file's lists and where the mesh
// being built begins in the loader's lists.
class ObjReader {
public:
    ObjReader(ObjFileLoader& loader, const std::string& path) : loader_(loader), path_(path) {}

    // False once the model is refused; refusal() then says why.
    bool readLine(std::string_view line, size_t lineNumber);
    void finish();
    [[nodiscard]] const std::string& refusal() const { return refusal_; }

private:
    void name(std::string_view line, std::string_view token, size_t lineNumber);
    void face(std::string_view corners, size_t lineNumber);
    void leaveOut(size_t lineNumber, size_t cornerCount, const std::string& reason);
    void useMaterial(std::string_view line, size_t lineNumber);
    void materialLibrary(std::string_view line);
    [[nodiscard]] std::string whereItLeads(const std::string& realPath, const std::string& root);
    void closeMesh(const std::string& meshName);
    [[nodiscard]] bool meshHasGeometry() const;
    [[nodiscard]] bool mayLog();
    void printProgress();
    void assignMaterials();

    ObjFileLoader& loader_;
    const std::string& path_;
    std::vector<Vector3> Positions;
    std::vector<Vector2> TCoords;
    std::vector<Vector3> Normals;
    // The mesh being built is the loader's vertices and indices from here on:
    // the file's corners are kept once while it is read.
    size_t meshVertexStart = 0;
    size_t meshIndexStart = 0;
    // The i-th usemtl name goes to the i-th mesh: names beyond the most
    // meshes a model may have are not kept, except the last for the
    // progress line.
    std::vector<std::string> MeshMatNames;
    std::string lastMaterialName;
    bool materialNamed = false;
    size_t logLinesLeft = kMostModelLogLines;
    bool logCut = false;
    std::string meshname;
    bool nameSeen = false;
    unsigned counter = 1000;
    std::vector<Vertex> vVerts;
    std::vector<uint32_t> iIndices;
    uint64_t clippingWorkLeft = kMostModelClippingWork;
    // Every material library file the model has read, or refused for what
    // it is or holds: each file is looked at once, by whatever name.
    std::set<FileIdentity> libraries;
    // Every name of a library the model has looked for on the disk, as
    // written: a name written again is passed over, and so is a new name
    // past the most.
    std::set<std::string, std::less<>> libraryNames;
    bool libraryNamesCut = false;
    // The resolved folder that libraries must lie in, and the model's own
    // resolved folder; found once a model.
    bool foldersResolved = false;
    std::string realRoot;
    std::string realModelFolder;
    parse::MalformedLines malformed;
    parse::CutNames cutNames;
    std::string refusal_;
};

bool ObjReader::readLine(std::string_view line, size_t lineNumber)
{
    const std::string_view token = parse::leadingToken(line);

    counter = (counter + 1) % 1000;
    if (counter == 1 && !meshname.empty())
        printProgress();

    float c[3];
    if (token == "o" || token == "g" || (!line.empty() && line[0] == 'g')) {
        name(line, token, lineNumber);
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
        useMaterial(line, lineNumber);
    } else if (token == "mtllib") {
        materialLibrary(line);
    }
    return refusal_.empty();
}

void ObjReader::name(std::string_view line, std::string_view token, size_t lineNumber)
{
    const bool named = token == "o" || token == "g";
    if (!nameSeen) {
        // Geometry read before the first name becomes part of the first mesh.
        nameSeen = true;
        meshname = named ? cutNames.keep(parse::afterLeadingToken(line), lineNumber) : "unnamed";
    } else if (meshHasGeometry()) {
        closeMesh(meshname);
        meshname = cutNames.keep(parse::afterLeadingToken(line), lineNumber);
    } else {
        meshname = named ? cutNames.keep(parse::afterLeadingToken(line), lineNumber) : "unnamed";
    }
    if (mayLog())
        std::cout << std::endl;
    counter = 0;
}

void ObjReader::face(std::string_view corners, size_t lineNumber)
{
    // A face that names a missing element is left out whole: a polygon with
    // a corner less is not the shape the file describes.
    bool normalMissing = false;
    size_t cornerCount = 0;
    if (!buildFace(vVerts, Positions, TCoords, Normals, corners, normalMissing, cornerCount)) {
        malformed.note(lineNumber);
        return;
    }
    if (cornerCount > kMostFaceCorners) {
        leaveOut(lineNumber, cornerCount,
                 "more than the " + std::to_string(kMostFaceCorners) + " a face may have");
        return;
    }
    // Cutting a face into triangles may take only so much work, and so may
    // all faces of the model together.
    iIndices.clear();
    uint64_t workLeft = std::min(kMostFaceClippingWork, clippingWorkLeft);
    const uint64_t workBefore = workLeft;
    const bool cut = ObjFileLoader::triangulate(iIndices, vVerts, &workLeft);
    clippingWorkLeft -= workBefore - workLeft;
    if (!cut) {
        leaveOut(lineNumber, cornerCount,
                 workBefore < kMostFaceClippingWork ? "and the model's faces have taken all the work a model's "
                                                       "faces may take to be cut into triangles"
                                                     : "in a shape that takes more work to cut into triangles "
                                                       "than a face may");
        return;
    }
    // A face that draws nothing costs nothing: its triangles without area are
    // left out, and so are the corners that no triangle left uses.
    dropTrianglesWithoutArea(iIndices, vVerts);
    if (iIndices.empty())
        return;
    if (normalMissing)
        giveFaceNormal(vVerts);
    keepUsedCorners(vVerts, iIndices);
    if (loader_.indices.size() / 3 + iIndices.size() / 3 > kMostModelTriangles) {
        refusal_ = "it has more than " + std::to_string(kMostModelTriangles) + " triangles";
        return;
    }
    const auto fileBase = static_cast<uint32_t>(loader_.vertices.size());
    loader_.vertices.insert(loader_.vertices.end(), vVerts.begin(), vVerts.end());
    for (uint32_t k : iIndices)
        loader_.indices.push_back(fileBase + k);
}

void ObjReader::leaveOut(size_t lineNumber, size_t cornerCount, const std::string& reason)
{
    if (mayLog())
        std::cout << std::endl
                  << "[OBJ] Face on line " << lineNumber << " of '" << loggedName(path_) << "' has " << cornerCount
                  << " corners, " << reason << ": it is left out" << std::endl;
}

void ObjReader::useMaterial(std::string_view line, size_t lineNumber)
{
    lastMaterialName = cutNames.keep(parse::afterLeadingToken(line), lineNumber);
    materialNamed = true;
    if (MeshMatNames.size() < kMostModelMeshes)
        MeshMatNames.push_back(lastMaterialName);
    // Every section closed by a material change carries the same suffix.
    if (meshHasGeometry())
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
    const std::string_view name = parse::afterLeadingToken(line);
    pathtomat += name;
    const auto refuse = [&](const std::string& why) {
        if (mayLog())
            std::cout << std::endl
                      << "[OBJ] Could not read material library '"
                      << loggedName(!name.empty() && name.front() == '/' ? name : std::string_view(pathtomat))
                      << "': " << why << "; the model keeps default materials" << std::endl;
    };
    const auto notRead = [&](const std::string& why) {
        if (mayLog())
            std::cout << "[OBJ] Could not read material library '" << loggedName(pathtomat) << "': " << why
                      << "; the model keeps default materials" << std::endl;
    };

    // A name refused by its text (a control byte, at which the system would
    // end the name, the wrong ending, a path too long, a place outside the
    // data) is refused before anything is looked at, and nothing of it is
    // kept: it hides no other name.
    std::string why = ObjFileLoader::libraryNameProblem(name);
    if (why.empty() && pathtomat.size() >= PATH_MAX)
        why = "its path is " + std::to_string(pathtomat.size()) + " bytes long, more than the " +
              std::to_string(PATH_MAX - 1) + " a path may have";
    std::string root;
    if (why.empty())
        why = pathOutsideData(path_, name, root);
    if (!why.empty()) {
        refuse(why);
        return;
    }
    // A name written again adds nothing new: whether it was read or refused,
    // that has been said.
    if (libraryNames.find(name) != libraryNames.end())
        return;
    if (libraryNames.size() == kMostModelLibraryNames) {
        if (!libraryNamesCut && mayLog())
            std::cout << std::endl
                      << "[OBJ] More than " << kMostModelLibraryNames << " material library names in '"
                      << loggedName(path_) << "': the rest are passed over" << std::endl;
        libraryNamesCut = true;
        return;
    }
    libraryNames.emplace(name);

    // Where the name leads, every link followed, decides; a path that cannot
    // be made is refused, not read unchecked.
    errno = 0;
    const std::string real = resolvedPath(pathtomat);
    if (real.empty()) {
        const int error = errno != 0 ? errno : EINVAL;
        if (error != ENOENT && error != ENOTDIR) {
            refuse(std::string("where it leads cannot be told: ") + std::strerror(error));
        } else if (mayLog()) {
            std::cout << std::endl << "[OBJ] find materials in: " << loggedName(pathtomat) << std::endl;
            notRead("it is missing");
        }
        return;
    }
    why = whereItLeads(real, root);
    if (!why.empty()) {
        refuse(why);
        return;
    }
    // The file read is the one checked: the resolved path is opened as it
    // is, following no link. Each file is looked at once, by whatever name
    // (hard links too), once read or refused for what it is.
    DataFile file(real, kModelFileLimit, DataFile::Links::Refused);
    if (file.identity() && !libraries.insert(*file.identity()).second)
        return;
    if (mayLog())
        std::cout << std::endl << "[OBJ] find materials in: " << loggedName(pathtomat) << std::endl;
    std::string refusal;
    if (!loader_.readMaterialLibrary(file, pathtomat, &refusal))
        notRead(refusal);
}

// Empty when the library, once every link is followed, lies inside the
// resolved data folder or inside the model's own resolved folder (which is
// the data folder's, unless a link takes the model's folder elsewhere);
// else why it is refused. What lies outside is never opened: it is told by
// its kind without that.
std::string ObjReader::whereItLeads(const std::string& realPath, const std::string& root)
{
    const size_t slash = path_.rfind('/');
    const std::string modelFolder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    if (!foldersResolved) {
        foldersResolved = true;
        realRoot = resolvedPath(root);
        realModelFolder = resolvedPath(modelFolder);
    }
    if (within(realPath, realRoot) || within(realPath, realModelFolder))
        return "";
    if (realRoot.empty() || realModelFolder.empty())
        return "where it leads cannot be told: the folder '" + loggedName(realRoot.empty() ? root : modelFolder) +
               "' cannot be resolved";
    const std::string kind = fileKindProblem(realPath);
    return !kind.empty() ? kind : "it leads outside '" + loggedName(root) + "' through a symbolic link";
}

bool ObjReader::meshHasGeometry() const
{
    return loader_.indices.size() > meshIndexStart && loader_.vertices.size() > meshVertexStart;
}

// The mesh gets its own copy of its part of the loader's lists, with indices
// into its own vertices.
void ObjReader::closeMesh(const std::string& meshName)
{
    if (loader_.meshes.size() == kMostModelMeshes) {
        refusal_ = "it has more than " + std::to_string(kMostModelMeshes) + " objects, groups and material sections";
        return;
    }
    Mesh tempMesh;
    tempMesh.name = meshName;
    tempMesh.vertices.assign(loader_.vertices.begin() + std::ptrdiff_t(meshVertexStart), loader_.vertices.end());
    tempMesh.indices.reserve(loader_.indices.size() - meshIndexStart);
    const auto base = static_cast<uint32_t>(meshVertexStart);
    for (size_t k = meshIndexStart; k < loader_.indices.size(); ++k)
        tempMesh.indices.push_back(loader_.indices[k] - base);
    loader_.meshes.push_back(std::move(tempMesh));
    meshVertexStart = loader_.vertices.size();
    meshIndexStart = loader_.indices.size();
}

// A file of many names or libraries would write lines without end: past the
// model's share the rest are left out, and that is said once.
bool ObjReader::mayLog()
{
    if (logLinesLeft > 0) {
        --logLinesLeft;
        return true;
    }
    if (!logCut) {
        logCut = true;
        std::cout << std::endl
                  << "[OBJ] More than " << kMostModelLogLines << " lines about '" << loggedName(path_)
                  << "': the rest are not shown" << std::endl;
    }
    return false;
}

void ObjReader::printProgress()
{
    if (!mayLog())
        return;
    std::cout << "\r- " << loggedName(meshname) << "\t| vertices > " << Positions.size() << "\t| texcoords > "
              << TCoords.size() << "\t| normals > " << Normals.size() << "\t| triangles > "
              << ((loader_.vertices.size() - meshVertexStart) / 3);
    if (materialNamed)
        std::cout << "\t| material: " << loggedName(lastMaterialName);
}

void ObjReader::finish()
{
    std::cout << std::endl;
    if (refusal_.empty() && meshHasGeometry())
        closeMesh(meshname);
    if (refusal_.empty())
        assignMaterials(); // a refused model is not used, nor are its materials
    malformed.report(path_);
    cutNames.report(path_);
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
        else if (mayLog())
            std::cout << "[OBJ] No material '" << loggedName(MeshMatNames[i]) << "' for '" << loggedName(path_)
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
    parse::forEachLine(text, [&](std::string_view line, size_t lineNumber) { return reader.readLine(line, lineNumber); });
    reader.finish();
    if (!reader.refusal().empty()) {
        // A refused model draws nothing: what was read of it goes at once.
        std::vector<Mesh>().swap(meshes);
        std::vector<Vertex>().swap(vertices);
        std::vector<uint32_t>().swap(indices);
        if (refusal)
            *refusal = reader.refusal();
        return false;
    }
    return !(meshes.empty() && vertices.empty() && indices.empty());
}

bool ObjFileLoader::buildFaceVertices(std::vector<Vertex>& out, const std::vector<Vector3>& positions,
                                      const std::vector<Vector2>& textureCoordinates,
                                      const std::vector<Vector3>& normals, std::string line)
{
    bool normalMissing = false;
    size_t cornerCount = 0;
    if (!buildFace(out, positions, textureCoordinates, normals, parse::afterLeadingToken(line), normalMissing,
                   cornerCount))
        return false;
    if (normalMissing)
        giveFaceNormal(out);
    return true;
}

} // namespace objl
