#include "framework/DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

std::string kindProblem(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "it is a directory, not a regular file";
    }
    if (S_ISFIFO(mode)) {
        return "it is a FIFO, not a regular file";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "it is a device, not a regular file";
    }
    if (S_ISSOCK(mode)) {
        return "it is a socket, not a regular file";
    }
    return "it is not a regular file";
}

std::string sizeText(std::uint64_t bytes) {
    if (bytes % (std::uint64_t(1) << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes % (std::uint64_t(1) << 10) == 0) {
        return std::to_string(bytes >> 10) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

std::string tooLarge(std::uint64_t limit) { return "it is larger than " + sizeText(limit); }

std::string cannot(const char* what, int error) {
    return std::string("it cannot be ") + what + ": " + std::strerror(error);
}

// read() that goes on after a signal; the count read, or -1.
ssize_t readSome(int fd, void* out, std::size_t count) {
    for (;;) {
        const ssize_t got = ::read(fd, out, count);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

} // namespace

DataFile::DataFile(const std::string& path, std::uint64_t limit) : limit_(limit) {
    // O_NONBLOCK: opening a FIFO does not wait for a writer. What the
    // descriptor is decides whether it is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        missing_ = error == ENOENT || error == ENOTDIR;
        fail(missing_ ? "there is no such file" : cannot("opened", error));
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        fail(cannot("opened", errno));
    } else if (!S_ISREG(info.st_mode)) {
        fail(kindProblem(info.st_mode));
    } else if (std::uint64_t(info.st_size) > limit) {
        fail(tooLarge(limit));
    } else {
        fd_ = fd;
        size_ = std::uint64_t(info.st_size);
        return;
    }
    ::close(fd);
}

DataFile::~DataFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void DataFile::fail(std::string problem) {
    problem_ = std::move(problem);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool DataFile::read(void* out, std::size_t count) {
    if (fd_ < 0) {
        return false;
    }
    if (count > limit_ - consumed_) {
        fail(tooLarge(limit_));
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = readSome(fd_, bytes + done, count - done);
        if (got < 0) {
            fail(cannot("read", errno));
            return false;
        }
        if (got == 0) {
            // Ends early: a matter of the file's content, not of the file.
            return false;
        }
        done += std::size_t(got);
        consumed_ += std::uint64_t(got);
    }
    return true;
}

bool DataFile::readRest(std::string& bytes) {
    if (fd_ < 0) {
        return false;
    }
    // The size seen at opening is read in one go, straight into the string;
    // what a file grows by meanwhile is not read.
    const std::size_t start = bytes.size();
    const std::size_t expected = std::size_t(size_ > consumed_ ? size_ - consumed_ : 0);
    bytes.resize(start + expected);
    std::size_t done = 0;
    while (done < expected) {
        const ssize_t got = readSome(fd_, bytes.data() + start + done, expected - done);
        if (got < 0) {
            fail(cannot("read", errno));
            bytes.resize(start);
            return false;
        }
        if (got == 0) {
            break; // shrunk since it was opened
        }
        done += std::size_t(got);
    }
    bytes.resize(start + done);
    consumed_ += done;
    return true;
}

bool readDataFile(const std::string& path, std::uint64_t limit, std::string& bytes, std::string* refusal) {
    bytes.clear();
    DataFile file(path, limit);
    if (file.isOpen() && file.readRest(bytes)) {
        return true;
    }
    std::string().swap(bytes);
    if (refusal != nullptr) {
        *refusal = file.missing() ? std::string() : file.problem();
    }
    return false;
}

std::size_t characterBoundary(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // Continuation bytes are 10xxxxxx; a character has at most three of them.
    std::size_t end = limit;
    while (end + 3 > limit && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return end;
}

std::string loggedName(std::string_view name) {
    if (name.size() <= kLoggedNameLimit) {
        return std::string(name);
    }
    const std::size_t kept = characterBoundary(name, kLoggedNameLimit);
    return std::string(name.substr(0, kept)) + "[... " + std::to_string(name.size() - kept) + " more bytes]";
}
