// The file layer's POSIX side: attributes made up from the mode, the name and the file
// type, permission bits kept or set, and special files under /proc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_fixtures.h"
#include "support/read_only_file.h"

namespace kitloom::platform {
namespace {

TEST_F(FileStatusTest, DotNameIsHidden) {
    EXPECT_EQ(GetFileStatus(Write(".hidden.bin", 1))->attributes, Attribute::Hidden);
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

TEST(FileOpen, PrivateFileIsForThisUserOnly) {
    testing::TempFolder folder;
    const fs::path path = folder.Path() / "work.bin";
    ASSERT_TRUE(File::Open(path, OpenMode::CreateNewPrivate));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(File::Open(path, OpenMode::CreateNewPrivate));
}

// Files under /proc report a size of 0; what they hold, or that they cannot be read, only
// reading tells.
TEST(ReadFileStart, CountsWhatReadingGivesNotTheReportedSize) {
    if (!fs::exists("/proc/self/status")) GTEST_SKIP() << "no /proc here";
    std::vector<std::uint8_t> out(5);
    EXPECT_EQ(ReadFileStart("/proc/self/status", out), std::optional<std::size_t>(5));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Name:");
    // Reading this process's memory at address 0 fails: a read error, not an empty file.
    EXPECT_EQ(ReadFileStart("/proc/self/mem", out), std::nullopt);
    EXPECT_EQ(ReadFileStart("/proc/self/no such file", out), std::nullopt);
}

TEST_F(ReplaceFile, ReplacedFileKeepsItsPermissions) {
    WriteBytes(target, Bytes{1, 2, 3});
    const fs::perms kept = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions(target, kept);
    std::error_code error;
    ASSERT_TRUE(ReplaceFileAtomically(target, replacement, error)) << error.message();
    EXPECT_EQ(ReadBytes(target), replacement);
    EXPECT_EQ(fs::status(target).permissions(), kept);
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

TEST(MakePrivateFolder, IsForThisUserOnly) {
    const auto made = MakePrivateFolder("kitloom-private");
    ASSERT_TRUE(made);
    EXPECT_EQ(fs::status(*made).permissions(), fs::perms::owner_all);
    fs::remove(*made);
}

TEST(FileIdentity, ASymbolicLinkIsTheFileItPointsTo) {
    testing::TempFolder folder;
    const fs::path image = folder.Path() / "image.bin";
    WriteBytes(image, Bytes(10, 1));
    fs::create_symlink(image, folder.Path() / "link.bin");
    fs::create_symlink("image.bin", folder.Path() / "relative.bin");
    EXPECT_TRUE(SameFile(folder.Path() / "link.bin", image));
    EXPECT_TRUE(SameFile(folder.Path() / "relative.bin", image));
    fs::create_symlink(folder.Path() / "gone.bin", folder.Path() / "dangling.bin");
    EXPECT_FALSE(SameFile(folder.Path() / "dangling.bin", image));
}

TEST_F(ReplaceFile, AStreamedFileWithAHoleStaysSparse) {
    constexpr std::uint64_t Size = 64 << 20;
    std::error_code error;
    auto writer = WholeFileWriter::Begin(target, error);
    ASSERT_TRUE(writer);
    writer->AllowHoles();
    const std::uint8_t last = 1;
    ASSERT_TRUE(writer->WriteAt(0, replacement, error) && writer->WriteAt(Size - 1, {&last, 1}, error));
    ASSERT_TRUE(writer->Commit(error)) << error.message();
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), Size);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 1u << 20);
}

TEST_F(ReplaceFile, ALinkIsWrittenThroughAndStaysALink) {
    const fs::path real = folder.Path() / "real.bin";
    WriteBytes(real, Bytes{1, 2});
    fs::create_symlink("real.bin", target);
    std::error_code error;
    ASSERT_TRUE(ReplaceFileAtomically(target, replacement, error)) << error.message();
    EXPECT_TRUE(fs::is_symlink(target));
    EXPECT_EQ(ReadBytes(real), replacement);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Custom.bin", "real.bin"}));
}

TEST_F(ReplaceFile, APipeIsRefusedAndStaysAPipe) {
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    std::error_code error;
    EXPECT_FALSE(ReplaceFileAtomically(target, replacement, error));
    EXPECT_EQ(error, std::errc::not_supported);
    EXPECT_TRUE(fs::is_fifo(target));
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

} // namespace
} // namespace kitloom::platform
