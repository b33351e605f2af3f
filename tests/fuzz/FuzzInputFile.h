#pragma once

// Files that hold the fuzzer's input, for the readers that take a path. They
// live in memory (/dev/shm) where there is one: writing them to disk at every
// run would slow fuzzing down several times.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class FuzzInputFiles {
public:
    // One file per name, all in one fresh directory.
    explicit FuzzInputFiles(const std::vector<std::string>& names)
    {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/tavix-fuzz-XXXXXX" : "tavix-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        dir_ = pattern;
        for (const std::string& name : names)
            paths_.push_back(dir_ + "/" + name);
    }
    ~FuzzInputFiles()
    {
        for (const std::string& path : paths_)
            std::remove(path.c_str());
        rmdir(dir_.c_str());
    }
    FuzzInputFiles(const FuzzInputFiles&) = delete;
    FuzzInputFiles& operator=(const FuzzInputFiles&) = delete;

    [[nodiscard]] const std::string& path(size_t index) const { return paths_[index]; }

    // Replaces the file's content with the input.
    void write(size_t index, const uint8_t* data, size_t size) const
    {
        std::FILE* file = std::fopen(paths_[index].c_str(), "wb");
        if (!file)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, file) != size)
            std::abort();
        std::fclose(file);
    }

private:
    std::string dir_;
    std::vector<std::string> paths_;
};
