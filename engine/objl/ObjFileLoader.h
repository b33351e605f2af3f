#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/objl/Vector.h"

class DataFile;

namespace objl {

struct Material {
    std::string name;
    Vector3 Ka;
    Vector3 Kd;
    Vector3 Ks;
    float Ns = 0.0f;
    float Ni = 0.0f;
    float d = 0.0f;
    int32_t illum = 0;
    std::string map_Ka;
    std::string map_Kd;
    std::string map_Ks;
    std::string map_Ns;
    std::string map_d;
    std::string map_bump;
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    // Three per triangle, into this mesh's own vertices.
    std::vector<uint32_t> indices;
    Material material;

    Mesh() = default;
    Mesh(const std::vector<Vertex>& meshVertices, const std::vector<uint32_t>& meshIndices)
        : vertices(meshVertices), indices(meshIndices) {}
};

// The most triangles one model may have (as many as one cooked mesh can hold)
// and the most materials its libraries may bring; far above any model the
// game draws. A model beyond them is refused with the count, and reading
// stops there.
inline constexpr size_t kMostModelTriangles = size_t(1) << 21;
inline constexpr size_t kMostModelMaterials = size_t(1) << 16;
// The most meshes (objects, groups and material sections with faces) of one
// model.
inline constexpr size_t kMostModelMeshes = size_t(1) << 16;
// The most corners one face may have once repeated neighbouring corners
// count as one: a round face of tens of thousands of corners loads, a larger
// face is left out with its count.
inline constexpr size_t kMostFaceCorners = size_t(1) << 16;
// The most work (boxes and corners looked at) that cutting one face, and all
// faces of one model, into triangles may take. A round face of the most
// corners takes 6 to 11 million, the faces of the game's models none; at the
// face's bound the costliest shapes known (long, thin, or far from the
// origin) take about a fifth of a second. A face beyond either is left out.
inline constexpr uint64_t kMostFaceClippingWork = uint64_t(1) << 24;
inline constexpr uint64_t kMostModelClippingWork = uint64_t(1) << 28;
// Names kept from a model or its libraries (object and group names, usemtl
// and newmtl names, texture names) are cut to this many bytes, between whole
// UTF-8 characters: far above any real name, and small enough that a model
// of the most meshes, each with its name, its material's name and a copy of
// its material, stays small. A section's "_2" comes after the cut. Names
// longer than this that begin alike are one name. The cut is said once a
// file.
inline constexpr size_t kMostNameBytes = 256;
// The most different material library names one model has looked at; real
// models name one or a few. Later names are passed over, said once.
inline constexpr size_t kMostModelLibraryNames = 64;
// The most log lines reading one model writes (progress, library and
// material lines); the rest are left out, said once.
inline constexpr size_t kMostModelLogLines = 5000;

// Reads one OBJ file and the MTL libraries it names. Every face corner becomes
// a vertex of its own. The result is kept twice: split into named meshes with
// their materials, and as one vertex and one index list for the whole file.
class ObjFileLoader {
public:
    ObjFileLoader() = default;
    ~ObjFileLoader();

    // False for a path not ending in ".obj", an unreadable file, or a file
    // that gives no geometry at all. When the file is there but is not read
    // (not a regular file, larger than the model limit, a read error, more
    // than kMostModelTriangles triangles or kMostModelMeshes meshes), refusal
    // receives the reason.
    // Faces without area (fewer than three corners, or every triangle's
    // corners on one line) are left out.
    bool readObjFile(const std::string& path, std::string* refusal = nullptr);
    // Appends the materials of one ".mtl" file; false when it cannot be read,
    // with refusal as for readObjFile. A path refused by libraryNameProblem
    // is not opened. A library that would bring the materials beyond
    // kMostModelMaterials adds none.
    bool readMaterialLibrary(const std::string& path, std::string* refusal = nullptr);
    // The same for a library already opened; path is its name in messages.
    bool readMaterialLibrary(DataFile& file, const std::string& path, std::string* refusal = nullptr);
    // Why a library name is refused by its text alone: a control byte (0x00
    // to 0x1F, 0x7F), at which the system would end or change the name, or
    // an ending other than ".mtl". Empty when it is not.
    [[nodiscard]] static std::string libraryNameProblem(std::string_view path);

    // Turns one "f" line into its corner vertices, looked up in the lists read
    // so far; a corner equal to the one before it (or the last equal to the
    // first) is not added again. Returns false, leaving out empty, when a
    // corner names a position, texture coordinate or normal that does not
    // exist.
    static bool buildFaceVertices(std::vector<Vertex>& out, const std::vector<Vector3>& positions,
                                  const std::vector<Vector2>& textureCoordinates,
                                  const std::vector<Vector3>& normals, std::string line);
    // Appends the face's triangles, three indices each, into faceVertices.
    // With workLeft, the work taken is subtracted from it; a face that would
    // take more appends nothing and gives false.
    static bool triangulate(std::vector<uint32_t>& out, const std::vector<Vertex>& faceVertices,
                            uint64_t* workLeft = nullptr);

    std::vector<Mesh> meshes;
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Material> materials;
};

} // namespace objl
