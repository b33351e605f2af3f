// Feeds arbitrary bytes to the OBJ reader and to the MTL reader. The bytes go
// through a file because both readers take paths; a model that names
// "fuzz_input.mtl" in an mtllib statement reads the same bytes as a library.
#include "engine/objl/ObjFileLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const objPath = "fuzz_input.obj";
const char* const mtlPath = "fuzz_input.mtl";

void writeFile(const char* path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

void checkIndices(const objl::ObjFileLoader& loader)
{
    for (uint32_t index : loader.indices)
        if (index >= loader.vertices.size())
            std::abort();
    for (const objl::Mesh& mesh : loader.meshes)
        for (uint32_t index : mesh.indices)
            if (index >= mesh.vertices.size())
                std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeFile(objPath, data, size);
    writeFile(mtlPath, data, size);

    objl::ObjFileLoader loader;
    loader.readObjFile(objPath);
    checkIndices(loader);
    loader.readMaterialLibrary(mtlPath);
    return 0;
}
