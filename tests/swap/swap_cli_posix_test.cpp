// On Linux and macOS a swap through kitloom-cli never writes beside the program, where an
// installed program may not write: each swap works in a private folder of the user's
// temporary folder, removed afterwards.
#include "swap_work_folder.h"

namespace kitloom::testing {
namespace {

TEST_F(SwapWorkFolder, WorksInAPrivateFolderAndLeavesNothingBesideTheProgram) {
    ASSERT_TRUE(platform::CreateFolder(userTemp));
    const ChildResult swap = Swap();
    ASSERT_EQ(swap.exitCode, 0) << swap.err;
    EXPECT_TRUE(Swapped());
    EXPECT_EQ(Names(home), std::vector<std::string>{programName});
    EXPECT_TRUE(std::filesystem::is_empty(userTemp));
}

// Without a temporary folder to work in, the swap fails and the image is left as it was.
TEST_F(SwapWorkFolder, WithoutATemporaryFolderNothingChanges) {
    const Bytes before = ReadBytes(image);
    const ChildResult swap = Swap(); // userTemp does not exist
    EXPECT_EQ(swap.exitCode, 1) << swap.err;
    EXPECT_EQ(ReadBytes(image), before);
    EXPECT_EQ(Names(home), std::vector<std::string>{programName});
}

} // namespace
} // namespace kitloom::testing
