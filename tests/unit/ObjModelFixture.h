#pragma once

// Model files written into a fresh directory of each test's own and read with
// the OBJ loader, keeping what it printed and why it refused a model.

#include "engine/objl/ObjFileLoader.h"
#include "support/DeepPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tavixtest {

class ObjModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavix-obj-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { removeTree(dir); }

    std::string write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    bool load(const std::string& name, const std::string& text)
    {
        const std::string path = write(name, text);
        testing::internal::CaptureStdout();
        const bool loaded = loader.readObjFile(path, &refusal);
        log = testing::internal::GetCapturedStdout();
        return loaded;
    }

    std::filesystem::path dir;
    objl::ObjFileLoader loader;
    std::string log;
    std::string refusal;
};

} // namespace tavixtest
