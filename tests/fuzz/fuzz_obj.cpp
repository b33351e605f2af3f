// Feeds arbitrary bytes to the OBJ reader and to the MTL reader. The bytes go
// through a file because both readers take paths; a model that names
// "fuzz_input.mtl" in an mtllib statement reads the same bytes as a library.
#include "engine/objl/ObjFileLoader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The input files live in memory (/dev/shm) where there is one: writing them
// twice per run to disk would slow fuzzing down several times.
class InputFiles {
public:
    InputFiles()
    {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/tavix-fuzz-XXXXXX" : "tavix-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir_ = pattern;
        obj = dir_ + "/fuzz_input.obj";
        mtl = dir_ + "/fuzz_input.mtl";
    }
    ~InputFiles()
    {
        std::remove(obj.c_str());
        std::remove(mtl.c_str());
        rmdir(dir_.c_str());
    }
    InputFiles(const InputFiles&) = delete;
    InputFiles& operator=(const InputFiles&) = delete;

    std::string obj;
    std::string mtl;

private:
    std::string dir_;
};

void writeFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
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
    static InputFiles files;
    writeFile(files.obj, data, size);
    writeFile(files.mtl, data, size);

    objl::ObjFileLoader loader;
    loader.readObjFile(files.obj);
    checkIndices(loader);
    loader.readMaterialLibrary(files.mtl);
    return 0;
}
