// The file layer's Windows side: attributes as GetFileAttributesExW tells them, the
// sharing mode that turns a second writer away, enforced locks, offsets past 4 GB and
// what a replacement keeps of the file it replaces.
#include <windows.h>
// windows.h makes ReplaceFile a name for ReplaceFileW; here it is the tests' fixture.
#undef ReplaceFile

#include <cstdint>
#include <optional>

#include "file_fixtures.h"
#include "support/system_quirks.h"

namespace kitloom::platform {
namespace {

// Wine reports a name beginning with '.' as hidden, as a Unix file manager shows it.
constexpr const char* WineDotFiles = "Wine reports names that begin with '.' as hidden";

bool SetAttributes(const fs::path& path, DWORD attributes) {
    return ::SetFileAttributesW(path.c_str(), attributes) != 0;
}

TEST_F(FileStatusTest, DotNameIsNoHiddenFileHere) {
    if (testing::RunningUnderWine()) GTEST_SKIP() << WineDotFiles;
    EXPECT_EQ(GetFileStatus(Write(".hidden.bin", 1))->attributes, Attribute::Archive);
}

struct AttributeCase {
    const char* name;
    DWORD set;         // for SetFileAttributesW
    std::uint8_t byte; // what GetFileStatus gives
};
class AttributeByte : public FileStatusTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeByte, IsTheLowByteOfTheSystemsAttributes) {
    const AttributeCase& c = GetParam();
    if (const auto why = testing::AttributesBeyondThisSystem(c.set)) GTEST_SKIP() << *why;
    const fs::path path = Write("file.bin", 10);
    ASSERT_TRUE(SetAttributes(path, c.set));
    const auto status = GetFileStatus(path);
    SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->attributes, c.byte);
    EXPECT_EQ(status->size, 10u);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributeByte,
    ::testing::Values(
        // FILE_ATTRIBUTE_NORMAL (0x80) stands for "none of the others": the byte says 0.
        AttributeCase{"normal", FILE_ATTRIBUTE_NORMAL, Attribute::Normal},
        AttributeCase{"read_only", FILE_ATTRIBUTE_READONLY, Attribute::ReadOnly},
        AttributeCase{"hidden", FILE_ATTRIBUTE_HIDDEN, Attribute::Hidden},
        AttributeCase{"archive", FILE_ATTRIBUTE_ARCHIVE, Attribute::Archive},
        AttributeCase{"read_only_archive", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE,
                      Attribute::ReadOnly | Attribute::Archive},
        AttributeCase{"hidden_archive", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE,
                      Attribute::Hidden | Attribute::Archive},
        AttributeCase{"system_archive", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
                      Attribute::System | Attribute::Archive},
        // Attributes above the low byte are not part of it.
        AttributeCase{"not_indexed_archive", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE,
                      Attribute::Archive}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileStatusTest, SizePast4GigabytesIsWhole) {
    const fs::path path = folder.Path() / "big.bin";
    auto file = File::Open(path, OpenMode::CreateNew);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->AllowHoles());
    const std::uint64_t offset = (std::uint64_t{5} << 30) + 3;
    const Bytes bytes = testing::Pattern(100, 4);
    ASSERT_TRUE(file->WriteAt(offset, bytes));
    Bytes back(100);
    EXPECT_TRUE(file->ReadExactly(offset, back));
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(file->Size(), offset + 100);
    ASSERT_TRUE(file->Close());
    EXPECT_EQ(GetFileStatus(path)->size, offset + 100);
}

// --- Sharing and locks ---

TEST(FileSharing, ASecondWriterIsRefusedAsBusyWhileReadersMayOpen) {
    testing::TempFolder folder;
    const fs::path path = folder.Path() / "disc.bin";
    WriteBytes(path, Bytes(100, 1));
    auto writer = File::Open(path, OpenMode::ReadWrite);
    ASSERT_TRUE(writer);
    std::error_code error;
    EXPECT_FALSE(File::Open(path, OpenMode::ReadWrite, error));
    EXPECT_EQ(error, std::errc::device_or_resource_busy) << error.message();
    EXPECT_TRUE(File::Open(path, OpenMode::Read));
    // A file being written cannot be emptied or made anew either.
    EXPECT_FALSE(File::Open(path, OpenMode::CreateOrTruncate, error));
    EXPECT_EQ(error, std::errc::device_or_resource_busy) << error.message();
    writer.reset();
    EXPECT_TRUE(File::Open(path, OpenMode::ReadWrite));
}

// One handle that writes and holds the exclusive lock, another that reads.
class LockedFile : public ::testing::Test {
protected:
    void SetUp() override {
        WriteBytes(path, Bytes(100, 1));
        writer = File::Open(path, OpenMode::ReadWrite);
        reader = File::Open(path, OpenMode::Read);
        ASSERT_TRUE(writer && reader);
        ASSERT_TRUE(writer->TryLock(File::Lock::Exclusive));
    }
    testing::TempFolder folder;
    fs::path path = folder.Path() / "disc.bin";
    std::optional<File> writer, reader;
};

TEST_F(LockedFile, RefusesOtherLocksUntilClosed) {
    EXPECT_FALSE(reader->TryLock(File::Lock::Shared));
    ASSERT_TRUE(writer->Close());
    EXPECT_TRUE(reader->TryLock(File::Lock::Shared));
}

// Unlike flock, a lock on Windows binds reads and writes through other handles too.
TEST_F(LockedFile, KeepsOtherHandlesFromReading) {
    if (testing::RunningUnderWine()) GTEST_SKIP() << "Wine's byte-range locks bar other locks, not reads or writes";
    Bytes out(10);
    EXPECT_EQ(reader->ReadUpTo(0, out), std::nullopt);
    ASSERT_TRUE(writer->Close());
    EXPECT_EQ(reader->ReadUpTo(0, out), std::optional<std::size_t>(10));
}

TEST(FileOpen, ErrorsCompareWithThePortableConditions) {
    testing::TempFolder folder;
    std::error_code error;
    EXPECT_FALSE(File::Open(folder.Path() / "missing.bin", OpenMode::Read, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory) << error.message();
    EXPECT_FALSE(File::Open(folder.Path() / "no folder" / "x.bin", OpenMode::CreateNew, error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory) << error.message();
    const fs::path path = folder.Path() / "work.bin";
    ASSERT_TRUE(File::Open(path, OpenMode::CreateNewPrivate));
    EXPECT_FALSE(File::Open(path, OpenMode::CreateNewPrivate, error));
    EXPECT_EQ(error, std::errc::file_exists) << error.message();
}

// --- Replacing a file whole ---

TEST_F(ReplaceFile, ReplacedFileKeepsItsHiddenAndArchiveAttributes) {
    WriteBytes(target, Bytes{1, 2, 3});
    ASSERT_TRUE(SetAttributes(target, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    std::error_code error;
    ASSERT_TRUE(ReplaceFileAtomically(target, replacement, error)) << error.message();
    EXPECT_EQ(ReadBytes(target), replacement);
    EXPECT_EQ(GetFileStatus(target)->attributes, Attribute::Hidden | Attribute::Archive);
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

// The replacement looks at the attribute itself, so the refusal holds whoever runs it: an
// administrator (or Wine run as root) may open the file for writing all the same.
TEST_F(ReplaceFile, ReadOnlyAttributeIsRefusedWhoeverRunsIt) {
    const Bytes old{1, 2, 3};
    WriteBytes(target, old);
    ASSERT_TRUE(SetAttributes(target, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    std::error_code error;
    const bool replaced = ReplaceFileAtomically(target, replacement, error);
    SetAttributes(target, FILE_ATTRIBUTE_NORMAL);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

TEST_F(ReplaceFile, TargetHeldOpenElsewhereIsLeftAsItWas) {
    const Bytes old{1, 2, 3};
    WriteBytes(target, old);
    const HANDLE holder = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::error_code error;
    EXPECT_FALSE(ReplaceFileAtomically(target, replacement, error));
    ::CloseHandle(holder);
    EXPECT_TRUE(error);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

TEST(FileOpen, PrivateFileRefusesAnExistingOne) {
    testing::TempFolder folder;
    const fs::path path = folder.Path() / "work.bin";
    ASSERT_TRUE(File::Open(path, OpenMode::CreateNewPrivate));
    EXPECT_FALSE(File::Open(path, OpenMode::CreateNewPrivate));
}

// --- The program's own view ---

// The C runtime's isatty says yes for any character device, NUL among them: a child run
// with NUL as its input would be asked at a "terminal" nobody sits at.
TEST(IsTerminal, NeitherAFileNorTheNulDeviceIsATerminal) {
    testing::TempFolder folder;
    std::FILE* file = ::_wfopen((folder.Path() / "plain.txt").c_str(), L"w");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(IsTerminal(file));
    std::fclose(file);
    std::FILE* nul = ::_wfopen(L"NUL", L"r");
    ASSERT_NE(nul, nullptr);
    EXPECT_FALSE(IsTerminal(nul));
    std::fclose(nul);
    EXPECT_FALSE(IsTerminal(nullptr));
}

TEST(MakePrivateFolder, LiesInTheFolderGetTempPathNames) {
    wchar_t base[MAX_PATH + 1] = {};
    ASSERT_NE(::GetTempPathW(MAX_PATH + 1, base), 0u);
    const auto made = MakePrivateFolder("kitloom-private");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->parent_path() / "", fs::path(base));
    fs::remove(*made);
}

// Names ignore letter case here: another case of a name is the same file, and so is the
// short (8.3) name where the file system keeps one.
TEST(FileIdentity, AnotherLetterCaseIsTheSameFile) {
    testing::TempFolder folder;
    const fs::path image = folder.Path() / L"Game Image.bin";
    WriteBytes(image, Bytes(10, 1));
    EXPECT_TRUE(SameFile(folder.Path() / L"GAME IMAGE.BIN", image));
    EXPECT_TRUE(SameFile(folder.Path() / L"game image.Bin", image));
    EXPECT_FALSE(SameFile(folder.Path() / L"game image.bin2", image));
}

} // namespace
} // namespace kitloom::platform
