#pragma once

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The top level of an S3TC-compressed DDS image. Owns its bytes; moved, never copied.
// The empty record (all zero) is the result of every failed load.
struct DDSImage {
    DDSImage() = default;
    DDSImage(DDSImage&& other) noexcept;
    DDSImage& operator=(DDSImage&& other) noexcept;
    DDSImage(const DDSImage&) = delete;
    DDSImage& operator=(const DDSImage&) = delete;
    ~DDSImage();

    [[nodiscard]] bool empty() const { return data == nullptr; }

    unsigned char* data = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    // Byte size of the top level, computed from width, height and block size;
    // data holds exactly this many bytes.
    uint32_t size = 0;
    GLenum format = 0;
};

// The most pixels a texture may have (4096 x 4096, or as many in another
// shape). Building the mipmaps of a compressed texture costs the driver far
// more than the texture's bytes: with Mesa's software renderer a DXT1
// texture of 4096 x 4096 (8 MiB) takes the game to about 320 MB at its peak,
// one of 8192 x 8192 to 840 MB and one of 16384 x 16384 to 2.9 GB. The
// game's own textures are 256 x 256.
inline constexpr uint64_t kMostTexturePixels = uint64_t(4096) * 4096;

// Reads a DXT1, DXT3 or DXT5 DDS file: its header, then only the bytes of the
// top level. Any failure (missing file, bad magic, unknown format, sizes the
// data does not back, more than kMostTexturePixels) gives the empty record.
// When the file is there but is not read at all (not a regular file, larger
// than the texture limit, an image of too many pixels, a read error),
// refusal receives the reason; otherwise it is left as it is.
[[nodiscard]] DDSImage loadDDS(const char* path, std::string* refusal = nullptr);

// The same checks and result for a file already in memory.
[[nodiscard]] DDSImage loadDDSFromMemory(const unsigned char* bytes, size_t length);
