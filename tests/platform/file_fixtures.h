#pragma once
// Fixtures of the file layer's tests: a fresh folder to make files in, and one whose
// every name can be listed, so that a temporary file left behind shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/temp_folder.h"

namespace kitloom::platform {

using testing::Bytes;
using testing::ReadBytes;
using testing::WriteBytes;

class FileStatusTest : public ::testing::Test {
protected:
    fs::path Write(const std::string& name, std::size_t size) {
        const fs::path path = folder.Path() / name;
        WriteBytes(path, Bytes(size, 'x'));
        return path;
    }
    testing::TempFolder folder;
};

class ReplaceFile : public ::testing::Test {
protected:
    // Every name in the folder, so a temporary file left behind shows.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.Path()))
            names.push_back(PathToUtf8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }
    testing::TempFolder folder;
    fs::path target = folder.Path() / "Custom.bin";
    Bytes replacement = testing::Pattern(5000, 7);
};

// A swap's work folder, "Temp", made in a fresh folder.
class WorkFolderLock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateFolder(work)); }
    testing::TempFolder folder;
    fs::path work = folder.Path() / "Temp";
};

} // namespace kitloom::platform
