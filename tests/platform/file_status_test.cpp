#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using kitloom::platform::GetFileStatus;
namespace Attribute = kitloom::platform::Attribute;

class FileStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("kitloom-status-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code error;
        fs::permissions(folder / "locked.bin", fs::perms::owner_all, error);
        fs::remove_all(folder, error);
    }
    fs::path Write(const std::string& name, std::size_t size) {
        const fs::path path = folder / name;
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    fs::path folder;
};

TEST_F(FileStatusTest, PlainWritableFileIsNormalWithItsSize) {
    const auto status = GetFileStatus(Write("plain.bin", 1234).string());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 1234u);
    EXPECT_EQ(status->attributes, Attribute::Normal);
}

TEST_F(FileStatusTest, MissingFileHasNoStatus) {
    EXPECT_FALSE(GetFileStatus((folder / "nothing.bin").string()));
}

TEST_F(FileStatusTest, DotNameIsHidden) {
    EXPECT_EQ(GetFileStatus(Write(".hidden.bin", 1).string())->attributes, Attribute::Hidden);
}

TEST_F(FileStatusTest, FolderIsDirectory) {
    EXPECT_EQ(GetFileStatus(folder.string())->attributes & Attribute::Directory, Attribute::Directory);
}

TEST_F(FileStatusTest, FifoIsSystem) {
    const fs::path fifo = folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GetFileStatus(fifo.string())->attributes, Attribute::System);
}

TEST_F(FileStatusTest, UnwritableFileIsReadOnly) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const fs::path path = Write("locked.bin", 3);
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(GetFileStatus(path.string())->attributes, Attribute::ReadOnly);
}
