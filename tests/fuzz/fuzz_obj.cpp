// Feeds arbitrary bytes to the OBJ reader and to the MTL reader. The bytes go
// through a file because both readers take paths; a model that names
// "fuzz_input.mtl" in an mtllib statement reads the same bytes as a library.
#include "engine/objl/ObjFileLoader.h"
#include "tests/fuzz/FuzzInputFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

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
    static const FuzzInputFiles files({"fuzz_input.obj", "fuzz_input.mtl"});
    files.write(0, data, size);
    files.write(1, data, size);

    objl::ObjFileLoader loader;
    loader.readObjFile(files.path(0));
    checkIndices(loader);
    loader.readMaterialLibrary(files.path(1));
    return 0;
}
