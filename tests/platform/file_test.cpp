// The file layer where every system behaves alike. What differs (attributes, permission
// bits, special files) is tested in file_posix_test.cpp and file_windows_test.cpp.
#include "file_fixtures.h"

#include <optional>

#include "support/read_only_file.h"
#include "support/system_quirks.h"

namespace kitloom::platform {
namespace {

// Normal on POSIX; Archive on Windows, which marks every new file for backup.
TEST_F(FileStatusTest, PlainWritableFileHasANewFilesAttributesAndItsSize) {
    const auto status = GetFileStatus(Write("plain.bin", 1234));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->size, 1234u);
    EXPECT_EQ(status->attributes, testing::NewFileAttributes());
}

TEST_F(FileStatusTest, MissingFileHasNoStatus) { EXPECT_FALSE(GetFileStatus(folder.Path() / "nothing.bin")); }

TEST_F(FileStatusTest, FolderIsDirectory) {
    EXPECT_EQ(GetFileStatus(folder.Path())->attributes & Attribute::Directory, Attribute::Directory);
}

// --- Names ---

TEST(PathFromUtf8, NamesOutsideAsciiSurviveTheRoundTripAndTheDisk) {
    const std::string name = "\xC3\x89quipe \xC3\xB1.tex"; // "Équipe ñ.tex" in UTF-8
    EXPECT_EQ(PathToUtf8(PathFromUtf8(name)), name);

    testing::TempFolder folder;
    const fs::path path = folder.Path() / PathFromUtf8(name);
    ASSERT_TRUE(File::Open(path, OpenMode::CreateNew));
    EXPECT_TRUE(GetFileStatus(PathFromUtf8(folder.File(name))));
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        listed.push_back(PathToUtf8(entry.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{name});
}

// --- Opening and reading ---

TEST(FileOpen, CreateNewRefusesAnExistingFileAndAFolderNeverOpens) {
    testing::TempFolder folder;
    const fs::path path = folder.Path() / "work.bin";
    ASSERT_TRUE(File::Open(path, OpenMode::CreateNew));
    std::error_code error;
    EXPECT_FALSE(File::Open(path, OpenMode::CreateNew, error));
    EXPECT_EQ(error, std::errc::file_exists);
    EXPECT_FALSE(File::Open(folder.Path(), OpenMode::Read, error));
    EXPECT_EQ(error, std::errc::is_a_directory);
}

TEST(FileRead, EndOfFileIsAShortCountAndNoError) {
    testing::TempFolder folder;
    const fs::path path = folder.Path() / "ten.bin";
    const Bytes bytes = testing::Pattern(10, 1);
    WriteBytes(path, bytes);
    auto file = File::Open(path, OpenMode::Read);
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> out(8, 0xEE);
    EXPECT_EQ(file->ReadUpTo(6, out), std::optional<std::size_t>(4));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes(bytes.begin() + 6, bytes.end()));
    EXPECT_EQ(out[4], 0xEE);
    EXPECT_EQ(file->ReadUpTo(10, out), std::optional<std::size_t>(0));
    EXPECT_EQ(file->ReadUpTo(1000, out), std::optional<std::size_t>(0));
    EXPECT_FALSE(file->ReadExactly(6, out));
}

// --- Replacing a file whole ---

TEST_F(ReplaceFile, MakesANewFileWhereThereWasNone) {
    std::error_code error;
    ASSERT_TRUE(ReplaceFileAtomically(target, replacement, error)) << error.message();
    EXPECT_EQ(ReadBytes(target), replacement);
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

TEST_F(ReplaceFile, ReadOnlyTargetIsRefusedAndLeftAsItWas) {
    const Bytes old{1, 2, 3};
    WriteBytes(target, old);
    const testing::ReadOnlyFile readOnly(PathToUtf8(target));
    if (!readOnly.Active()) GTEST_SKIP() << readOnly.WhyNot();
    std::error_code error;
    EXPECT_FALSE(ReplaceFileAtomically(target, replacement, error));
    EXPECT_EQ(error, std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

TEST_F(ReplaceFile, FolderInTheWayIsRefused) {
    fs::create_directory(target);
    std::error_code error;
    EXPECT_FALSE(ReplaceFileAtomically(target, replacement, error));
    EXPECT_TRUE(error);
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

// A failed step, made to fail one at a time from the first: until the rename every failure
// leaves the target exactly as it was and no temporary file beside it. A writer of three
// pieces: making the temporary file, three writes, flush, close, rename.
TEST_F(ReplaceFile, AFailureAtAnyStepLeavesTheOldFileAndNothingElse) {
    for (const bool existed : {true, false}) {
        int failAt = 1;
        for (; failAt < 50; ++failAt) {
            const Bytes old = testing::Pattern(9000, 3);
            fs::remove(target);
            if (existed) WriteBytes(target, old);
            SetWriteStepHook([failAt](int step) { return step != failAt; });
            std::error_code error;
            auto writer = WholeFileWriter::Begin(target, error);
            const std::span<const std::uint8_t> bytes(replacement);
            const bool written = writer && writer->WriteAt(0, bytes.first(1000), error) &&
                                 writer->WriteAt(1000, bytes.subspan(1000, 3000), error) &&
                                 writer->WriteAt(4000, bytes.subspan(4000), error) && writer->Commit(error);
            writer.reset();
            SetWriteStepHook({});
            EXPECT_EQ(Names(), existed || written ? std::vector<std::string>{"Custom.bin"} : std::vector<std::string>{})
                << "step " << failAt;
            if (written) {
                EXPECT_EQ(ReadBytes(target), replacement);
                break;
            }
            EXPECT_EQ(error, std::errc::io_error) << "step " << failAt;
            if (existed) {
                EXPECT_EQ(ReadBytes(target), old) << "step " << failAt;
            }
        }
        EXPECT_EQ(failAt, 8);
    }
}

TEST_F(ReplaceFile, AWriterDroppedBeforeCommitLeavesTheTargetAsItWas) {
    const Bytes old{9, 8, 7};
    WriteBytes(target, old);
    {
        std::error_code error;
        auto writer = WholeFileWriter::Begin(target, error);
        ASSERT_TRUE(writer) << error.message();
        ASSERT_TRUE(writer->WriteAt(0, replacement, error));
        EXPECT_EQ(Names().size(), 2u) << "the bytes go to a file of their own beside the target";
    }
    EXPECT_EQ(ReadBytes(target), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
}

TEST_F(ReplaceFile, AFileAnotherKitloomHoldsLockedIsRefusedAsBusy) {
    const Bytes old{1, 2, 3};
    WriteBytes(target, old);
    for (const File::Lock lock : {File::Lock::Shared, File::Lock::Exclusive}) {
        auto holder = File::Open(target, OpenMode::Read);
        ASSERT_TRUE(holder && holder->TryLock(lock));
        std::error_code error;
        EXPECT_FALSE(ReplaceFileAtomically(target, replacement, error));
        EXPECT_EQ(error, std::errc::device_or_resource_busy);
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(Names(), std::vector<std::string>{"Custom.bin"});
    }
    std::error_code error;
    EXPECT_TRUE(ReplaceFileAtomically(target, replacement, error)) << "the lock went with its holder";
}

// --- File identity ---

// Names of one file by the text of other paths: the same file whatever the spelling.
struct NameCase {
    const char* name;
    const char* path; // relative to the test's folder, which holds d/image.bin and d/other.bin
    bool same;
};
class FileIdentityByName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileIdentityByName, IsDecidedByTheFileNotTheText) {
    testing::TempFolder folder;
    fs::create_directory(folder.Path() / "d");
    fs::create_directory(folder.Path() / "e");
    const fs::path image = folder.Path() / "d" / "image.bin";
    WriteBytes(image, Bytes(100, 1));
    WriteBytes(folder.Path() / "d" / "other.bin", Bytes(100, 1)); // the same bytes, another file
    const fs::path other = folder.Path() / PathFromUtf8(GetParam().path);
    EXPECT_EQ(SameFile(other, image), GetParam().same);
    EXPECT_EQ(SameFile(image, other), GetParam().same);
    if (GetParam().same) {
        EXPECT_EQ(IdentityOf(other), File::Open(image, OpenMode::Read)->Identity());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, FileIdentityByName,
    ::testing::Values(NameCase{"Itself", "d/image.bin", true}, NameCase{"DotSlash", "d/./image.bin", true},
                      NameCase{"DotDot", "e/../d/image.bin", true}, NameCase{"AnotherFile", "d/other.bin", false},
                      NameCase{"Missing", "d/none.bin", false}, NameCase{"ItsFolder", "d", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileIdentity, AHardLinkIsTheSameFile) {
    testing::TempFolder folder;
    const fs::path image = folder.Path() / "image.bin";
    WriteBytes(image, Bytes(10, 1));
    std::error_code error;
    fs::create_hard_link(image, folder.Path() / "link.bin", error);
    if (error) GTEST_SKIP() << "no hard links here: " << error.message();
    EXPECT_TRUE(SameFile(folder.Path() / "link.bin", image));
    // A copy is another file, however alike.
    fs::copy_file(image, folder.Path() / "copy.bin");
    EXPECT_FALSE(SameFile(folder.Path() / "copy.bin", image));
}

// --- Folders ---

TEST_F(WorkFolderLock, ExcludesASecondHolderUntilReleased) {
    EXPECT_FALSE(CreateFolder(work));
    {
        auto held = FolderLock::TryAcquire(work);
        ASSERT_TRUE(held);
        // A second open of the folder, as another process would make it.
        EXPECT_FALSE(FolderLock::TryAcquire(work));
        FolderLock moved = std::move(*held);
        held.reset();
        EXPECT_FALSE(FolderLock::TryAcquire(work)) << "the lock went with the move";
    }
    EXPECT_TRUE(FolderLock::TryAcquire(work));
}

TEST_F(WorkFolderLock, HolderWorksInTheFolderAndMayRemoveItOnceEmpty) {
    auto held = FolderLock::TryAcquire(work);
    ASSERT_TRUE(held);
    const fs::path file = work / "TEX_08.BIN";
    ASSERT_TRUE(File::Open(file, OpenMode::CreateNewPrivate));
    RemoveEmptyFolder(work);
    EXPECT_TRUE(IsFolder(work)) << "a folder with a file in it stays";
    EXPECT_TRUE(RemoveFile(file));
    RemoveEmptyFolder(work);
    held.reset();
    EXPECT_FALSE(FileExists(work));
}

TEST(FolderLock, OnlyAFolderThatExistsCanBeLocked) {
    testing::TempFolder folder;
    const fs::path file = folder.Path() / "plain.bin";
    WriteBytes(file, Bytes{1});
    EXPECT_FALSE(FolderLock::TryAcquire(file));
    EXPECT_FALSE(FolderLock::TryAcquire(folder.Path() / "missing"));
}

TEST(RemoveEmptyFolder, NeverTouchesAFileOrALinkOfThatName) {
    testing::TempFolder folder;
    const fs::path file = folder.Path() / "Temp";
    WriteBytes(file, Bytes{1});
    RemoveEmptyFolder(file);
    EXPECT_EQ(ReadBytes(file), Bytes{1});

    const fs::path target = folder.Path() / "target";
    const fs::path link = folder.Path() / "link";
    ASSERT_TRUE(CreateFolder(target));
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    if (error) GTEST_SKIP() << "no links here";
    EXPECT_FALSE(IsFolder(link));
    RemoveEmptyFolder(link);
    EXPECT_TRUE(FileExists(link));
    EXPECT_TRUE(IsFolder(target));
}

TEST(MakePrivateFolder, GivesAFreshEmptyFolderInTheUsersTemporaryFolder) {
    const auto first = MakePrivateFolder("kitloom-private");
    const auto second = MakePrivateFolder("kitloom-private");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(PathToUtf8(first->filename()).starts_with("kitloom-private-"));
    // Either side may end in a separator (GetTempPathW's answer does).
    EXPECT_EQ(first->parent_path() / "", fs::temp_directory_path() / "");
    EXPECT_TRUE(fs::is_empty(*first));
    fs::remove(*first);
    fs::remove(*second);
}

} // namespace
} // namespace kitloom::platform
