#include "framework/DDS.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

constexpr size_t kMagicSize = 4;
constexpr size_t kHeaderSize = 124;
constexpr size_t kDataOffset = kMagicSize + kHeaderSize;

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

DDSImage loadDDSFromMemory(const unsigned char* bytes, size_t length) {
    DDSImage img;
    if (bytes == nullptr || length < kDataOffset || std::memcmp(bytes, "DDS ", kMagicSize) != 0) {
        return img;
    }
    const unsigned char* header = bytes + kMagicSize;
    const uint32_t height = readLe32(header + 8);
    const uint32_t width = readLe32(header + 12);
    const uint32_t linearSize = readLe32(header + 16);
    const GLenum format = formatOf(readLe32(header + 80));
    if (format == 0 || width == 0 || height == 0) {
        return img;
    }

    // The upload consumes the size computed from the dimensions, so the header's
    // linear size and the bytes actually present must both cover it. Computed
    // in 64 bits so that huge dimensions cannot wrap around.
    const uint64_t blockSize = format == kDxt1 ? 8 : 16;
    const uint64_t size = ((uint64_t(width) + 3) / 4) * ((uint64_t(height) + 3) / 4) * blockSize;
    const size_t available = length - kDataOffset;
    if (size > UINT32_MAX || linearSize < size || linearSize > available) {
        return img;
    }

    img.data = new unsigned char[size];
    std::memcpy(img.data, bytes + kDataOffset, size);
    img.width = width;
    img.height = height;
    img.size = uint32_t(size);
    img.format = format;
    return img;
}

DDSImage loadDDS(const char* path) {
    if (path == nullptr) {
        return DDSImage();
    }
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return DDSImage();
    }
    // Only regular files: a directory opens too, and its reported size means nothing.
    std::vector<unsigned char> bytes;
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.resize(size_t(info.st_size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    }
    std::fclose(file);
    return loadDDSFromMemory(bytes.data(), bytes.size());
}
