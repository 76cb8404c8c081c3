// On Windows a swap through kitloom-cli keeps its work file in "Temp" beside the program,
// and falls back to a private folder in the user's temporary folder when that one cannot
// be had.
#include "swap_work_folder.h"

namespace kitloom::testing {
namespace {

// With no temporary folder to fall back on, only Temp can have held the work file.
TEST_F(SwapWorkFolder, TempBesideTheProgramIsUsedAndItsOwnFilesKept) {
    ASSERT_TRUE(platform::CreateFolder(work));
    WriteBytes(work / "notes.txt", {'k', 'e', 'e', 'p'});
    const ChildResult swap = Swap(); // userTemp does not exist
    ASSERT_EQ(swap.exitCode, 0) << swap.err;
    EXPECT_TRUE(Swapped());
    EXPECT_EQ(Names(work), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(ReadBytes(work / "notes.txt"), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(SwapWorkFolder, TempIsMadeWhenMissingAndRemovedAfterwards) {
    const ChildResult swap = Swap(); // userTemp does not exist
    ASSERT_EQ(swap.exitCode, 0) << swap.err;
    EXPECT_TRUE(Swapped());
    EXPECT_EQ(Names(home), std::vector<std::string>{programName});
}

TEST_F(SwapWorkFolder, TempHeldByAnotherKitloomSendsTheSwapToAPrivateFolder) {
    ASSERT_TRUE(platform::CreateFolder(work));
    ASSERT_TRUE(platform::CreateFolder(userTemp));
    // Another Kitloom in the middle of a swap: its work file and its lock on the folder.
    WriteBytes(work / "TEX_11.BIN", {'t', 'h', 'e', 'i', 'r', 's'});
    auto theirs = platform::FolderLock::TryAcquire(work);
    ASSERT_TRUE(theirs);
    const ChildResult swap = Swap();
    theirs.reset();
    ASSERT_EQ(swap.exitCode, 0) << swap.err;
    EXPECT_TRUE(Swapped());
    EXPECT_EQ(ReadBytes(work / "TEX_11.BIN"), (Bytes{'t', 'h', 'e', 'i', 'r', 's'}));
    EXPECT_TRUE(std::filesystem::is_empty(userTemp)) << "the private folder is removed";
}

TEST_F(SwapWorkFolder, AFileCalledTempSendsTheSwapToAPrivateFolder) {
    ASSERT_TRUE(platform::CreateFolder(userTemp));
    WriteBytes(work, {'m', 'i', 'n', 'e'});
    const ChildResult swap = Swap();
    ASSERT_EQ(swap.exitCode, 0) << swap.err;
    EXPECT_TRUE(Swapped());
    EXPECT_EQ(ReadBytes(work), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_TRUE(std::filesystem::is_empty(userTemp));
}

} // namespace
} // namespace kitloom::testing
