#include "framework/DDS.h"

#include "framework/DataFile.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr size_t kMagicSize = 4;
constexpr size_t kHeaderSize = 124;
constexpr size_t kDataOffset = kMagicSize + kHeaderSize;

// The square of the most pixels a texture may have, as refusals name it.
constexpr uint32_t kMostTextureSquare = 4096;
static_assert(uint64_t(kMostTextureSquare) * kMostTextureSquare == kMostTexturePixels);

constexpr GLenum kDxt1 = 0x83F1;
constexpr GLenum kDxt3 = 0x83F2;
constexpr GLenum kDxt5 = 0x83F3;

uint32_t readLe32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

GLenum formatOf(uint32_t code) {
    switch (code) {
    case fourCC('D', 'X', 'T', '1'): return kDxt1; // always the RGBA variant
    case fourCC('D', 'X', 'T', '3'): return kDxt3;
    case fourCC('D', 'X', 'T', '5'): return kDxt5;
    default: return 0;
    }
}

} // namespace

DDSImage::DDSImage(DDSImage&& other) noexcept
    : data(std::exchange(other.data, nullptr)),
      width(other.width),
      height(other.height),
      size(other.size),
      format(other.format) {}

DDSImage& DDSImage::operator=(DDSImage&& other) noexcept {
    if (this != &other) {
        delete[] data;
        data = std::exchange(other.data, nullptr);
        width = other.width;
        height = other.height;
        size = other.size;
        format = other.format;
    }
    return *this;
}

DDSImage::~DDSImage() {
    delete[] data;
    data = nullptr;
}

namespace {

// The top level as a checked header describes it.
struct TopLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t size = 0;
    GLenum format = 0;
};

// Checks the magic and the header (the first kDataOffset bytes of the file)
// against the number of bytes that follow them. The upload consumes the size
// computed from the dimensions, so the header's linear size and the bytes
// actually present must both cover it. Computed in 64 bits so that huge
// dimensions cannot wrap around. A sound image of more pixels than a texture
// may have is refused as well, saying so in refusal when it is given.
bool readTopLevel(const unsigned char* head, uint64_t available, TopLevel& top, std::string* refusal) {
    if (std::memcmp(head, "DDS ", kMagicSize) != 0) {
        return false;
    }
    const unsigned char* header = head + kMagicSize;
    const uint32_t height = readLe32(header + 8);
    const uint32_t width = readLe32(header + 12);
    const uint32_t linearSize = readLe32(header + 16);
    const GLenum format = formatOf(readLe32(header + 80));
    if (format == 0 || width == 0 || height == 0) {
        return false;
    }
    const uint64_t blockSize = format == kDxt1 ? 8 : 16;
    const uint64_t size = ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4) * blockSize;
    if (size > UINT32_MAX || linearSize < size || linearSize > available) {
        return false;
    }
    if (uint64_t(width) * height > kMostTexturePixels) {
        if (refusal != nullptr) {
            *refusal = "it is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
                       std::to_string(kMostTexturePixels) + " (" + std::to_string(kMostTextureSquare) + " x " +
                       std::to_string(kMostTextureSquare) + ") a texture may have";
        }
        return false;
    }
    top = TopLevel{width, height, uint32_t(size), format};
    return true;
}

DDSImage imageOf(const TopLevel& top, std::unique_ptr<unsigned char[]> data) {
    DDSImage img;
    img.data = data.release();
    img.width = top.width;
    img.height = top.height;
    img.size = top.size;
    img.format = top.format;
    return img;
}

} // namespace

DDSImage loadDDSFromMemory(const unsigned char* bytes, size_t length) {
    TopLevel top;
    if (bytes == nullptr || length < kDataOffset || !readTopLevel(bytes, length - kDataOffset, top, nullptr)) {
        return DDSImage();
    }
    std::unique_ptr<unsigned char[]> data(new unsigned char[top.size]);
    std::memcpy(data.get(), bytes + kDataOffset, top.size);
    return imageOf(top, std::move(data));
}

DDSImage loadDDS(const char* path, std::string* refusal) {
    if (path == nullptr) {
        return DDSImage();
    }
    // The header first, then only the top level it asks for: mipmaps and
    // whatever else follows are never read.
    DataFile file(path, kTextureFileLimit);
    unsigned char head[kDataOffset];
    TopLevel top;
    std::unique_ptr<unsigned char[]> data;
    if (file.read(head, sizeof head) &&
        readTopLevel(head, file.size() > kDataOffset ? file.size() - kDataOffset : 0, top, refusal)) {
        data.reset(new unsigned char[top.size]);
        if (file.read(data.get(), top.size)) {
            return imageOf(top, std::move(data));
        }
    }
    if (refusal != nullptr && !file.missing() && !file.problem().empty()) {
        *refusal = file.problem();
    }
    return DDSImage();
}
