#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/read_only_file.h"
#include "support/temp_folder.h"

namespace kitloom::platform {
namespace {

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

TEST_F(FileStatusTest, PlainWritableFileIsNormalWithItsSize) {
    const auto status = GetFileStatus(Write("plain.bin", 1234));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 1234u);
    EXPECT_EQ(status->attributes, Attribute::Normal);
}

TEST_F(FileStatusTest, MissingFileHasNoStatus) { EXPECT_FALSE(GetFileStatus(folder.Path() / "nothing.bin")); }

TEST_F(FileStatusTest, DotNameIsHidden) {
    EXPECT_EQ(GetFileStatus(Write(".hidden.bin", 1))->attributes, Attribute::Hidden);
}

TEST_F(FileStatusTest, FolderIsDirectory) {
    EXPECT_EQ(GetFileStatus(folder.Path())->attributes & Attribute::Directory, Attribute::Directory);
}

TEST_F(FileStatusTest, FifoIsSystem) {
    const fs::path fifo = folder.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(GetFileStatus(fifo)->attributes, Attribute::System);
}

TEST_F(FileStatusTest, UnwritableFileIsReadOnly) {
    if (testing::IgnoresFilePermissions()) GTEST_SKIP() << "root may write any file";
    const fs::path path = Write("locked.bin", 3);
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(GetFileStatus(path)->attributes, Attribute::ReadOnly);
}

} // namespace
} // namespace kitloom::platform
