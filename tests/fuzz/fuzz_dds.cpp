// Feeds arbitrary bytes to the DDS reader: either it refuses them or the image
// it returns owns the bytes its size claims, all of them backed by the input.
#include "framework/DDS.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const DDSImage image = loadDDSFromMemory(data, size);
    if (image.empty())
        return 0;
    if (image.size > size)
        std::abort();
    // Touch every byte so that a short allocation shows up under the sanitizer.
    unsigned sum = 0;
    for (uint32_t k = 0; k < image.size; ++k)
        sum += image.data[k];
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
