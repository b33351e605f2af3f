// Feeds arbitrary bytes to the DDS reader, in memory and through a file as
// the game reads textures: either it refuses them or the image it returns
// owns the bytes its size claims, all of them backed by the input. Both ways
// must agree.
#include "framework/DDS.h"
#include "tests/fuzz/FuzzInputFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void checkImage(const DDSImage& image, const uint8_t* data, size_t size)
{
    if (image.empty())
        return;
    if (image.size > size)
        std::abort();
    // Compared byte by byte, so that a short allocation or bytes not taken
    // from the input show up.
    if (std::memcmp(image.data, data + 128, image.size) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzInputFiles files({"fuzz_input.dds"});
    files.write(0, data, size);

    const DDSImage fromMemory = loadDDSFromMemory(data, size);
    const DDSImage fromFile = loadDDS(files.path(0).c_str());
    checkImage(fromMemory, data, size);
    checkImage(fromFile, data, size);
    if (fromMemory.empty() != fromFile.empty() || fromMemory.size != fromFile.size ||
        fromMemory.width != fromFile.width || fromMemory.height != fromFile.height ||
        fromMemory.format != fromFile.format)
        std::abort();
    return 0;
}
