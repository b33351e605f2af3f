#pragma once

// Keeps the game's log lines (the OBJ loader's progress, the meshes'
// goodbyes) out of a benchmark's output. What they cost to format is still
// measured; the terminal is not.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <streambuf>

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// std::cout only, cheap enough to sit inside a measured loop.
class QuietCout {
public:
    QuietCout() : saved_(std::cout.rdbuf(&null_)) {}
    ~QuietCout() { std::cout.rdbuf(saved_); }
    QuietCout(const QuietCout&) = delete;
    QuietCout& operator=(const QuietCout&) = delete;

private:
    NullBuffer null_;
    std::streambuf* saved_;
};

// std::cout and printf's standard output (meshes say goodbye with printf).
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        savedFd_ = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        dup2(savedFd_, STDOUT_FILENO);
        close(savedFd_);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    QuietCout cout_;
    int savedFd_ = -1;
};
