/*
 * Builds a file whose full path is longer than one path string can carry, and removes such trees.
 * Every folder is made with the *at calls relative to an open descriptor of its parent, so no call
 * is given a long path. Links named "hop" every eight levels chain to the next link and finally to
 * the file, so the short path returned reaches it. removeAt deletes recursively the same way, one
 * directory descriptor at a time.
 */
#include "DeepPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace tavixtest {

namespace {

// Seventeen folders of 250 characters plus slashes give 17 x 251 = 4267 characters before the file
// name.
constexpr int kLevels = 17;
constexpr int kLevelsAHop = 8;
const std::string kFolder(250, 'd');

void check(bool done, const char* what) {
    if (!done) {
        throw std::runtime_error(std::string("cannot make a deep path: ") + what);
    }
}

// n folder names joined, with a slash after each.
std::string folders(int n) {
    std::string text;
    for (int k = 0; k < n; ++k) {
        text += kFolder + "/";
    }
    return text;
}

void removeAt(int parent, const std::string& name) {
    struct stat info {};
    // Not following links means a "hop" link is removed as a link, not followed into its target. A
    // name that is already gone is skipped.
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
        if (listing == nullptr) {
            if (fd >= 0) {
                ::close(fd);
            }
            return;
        }
        // Names are collected before any is removed, so readdir does not read a directory while it
        // changes.
        std::vector<std::string> entries;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string entryName = entry->d_name;
            if (entryName != "." && entryName != "..") {
                entries.push_back(entryName);
            }
        }
        for (const std::string& entry : entries) {
            // Recursing through the directory's descriptor keeps every path a single name.
            removeAt(::dirfd(listing), entry);
        }
        ::closedir(listing);
        ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
    } else {
        ::unlinkat(parent, name.c_str(), 0);
    }
}

} // namespace

std::filesystem::path makeFileBeyondPathMax(const std::filesystem::path& folder, const std::string& bytes) {
    const std::filesystem::path top = folder / "deep";
    std::filesystem::create_directories(top);
    int at = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    check(at >= 0, "open");
    for (int level = 0; level <= kLevels; ++level) {
        // A link every kLevelsAHop folders to the next such link, the last to the file.
        const int below = std::min(kLevelsAHop, kLevels - level);
        if (level % kLevelsAHop == 0) {
            const std::string target = folders(below) + (level + below == kLevels ? "library.mtl" : "hop");
            check(::symlinkat(target.c_str(), at, "hop") == 0, "symlinkat");
        }
        if (level == kLevels) {
            const int file = ::openat(at, "library.mtl", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            check(file >= 0, "openat");
            const bool written = ::write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
            ::close(file);
            check(written, "write");
            break;
        }
        check(::mkdirat(at, kFolder.c_str(), 0755) == 0, "mkdirat");
        // The child is opened before the parent's descriptor is closed, so the walk moves one
        // level down without naming a longer path.
        const int next = ::openat(at, kFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(at);
        at = next;
        check(at >= 0, "openat");
    }
    ::close(at);
    // Following top/hop leads through the three links to library.mtl.
    return top / "hop";
}

void removeTree(const std::filesystem::path& path) {
    // A relative path is resolved against the working directory.
    removeAt(AT_FDCWD, path.string());
}

} // namespace tavixtest
