// What kitloom-cli says when a command line or a file is not what the command takes: the
// word it did not know, the valid range of a number, and a file that breaks the TEX header
// rule. Errors go to stderr as "kitloom-cli: TEXT", with nothing on stdout but what the
// command had already printed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "disc/raw_image.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kitloom::testing {
namespace {

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;  // "IMAGE" stands for a small raw image
    int exitCode;
    const char* error;  // the whole of stderr
};
class UsageMessage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageMessage, NamesWhatIsWrong) {
    TempFolder folder;
    Bytes image(20 * disc::Sector::RawSize, 0);
    std::copy(disc::ImageSignature.begin(), disc::ImageSignature.end(), image.begin());
    const std::string imagePath = folder.Write("disc.bin", image);
    std::vector<std::string> arguments = GetParam().arguments;
    for (std::string& argument : arguments)
        if (argument == "IMAGE") argument = imagePath;
    const ChildResult run = RunChild(KITLOOM_CLI_PATH, arguments, std::chrono::seconds(60));
    ASSERT_TRUE(run.exited) << run.err;
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    std::string expected = GetParam().error;
    if (const auto at = expected.find("IMAGE"); at != std::string::npos) expected.replace(at, 5, imagePath);
    EXPECT_EQ(run.err, expected);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UsageMessage,
    ::testing::Values(
        UsageCase{"UnknownCommand", {"bogus"}, 2, "kitloom-cli: unknown command \"bogus\"; kitloom-cli --help lists the commands\n"},
        UsageCase{"GameOutOfRange", {"teams", "7"}, 2, "kitloom-cli: no game 7: games are numbered 0 to 4\n"},
        UsageCase{"TeamOutOfRange",
                  {"swap", "--game", "1", "--image", "IMAGE", "--read", "0", "--overwrite", "99", "--no"},
                  2,
                  "kitloom-cli: no team 99: teams are numbered 0 to 40\n"},
        UsageCase{"TexInfoOnADiscImage",
                  {"tex-info", "IMAGE"},
                  1,
                  "kitloom-cli: IMAGE breaks the TEX header rule, so it is no TEX file; it has no blocks to show.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused image through the prompts: the check's own text, marked as an error.
TEST(UsageMessage, AMessageOfTheChecksIsMarkedAsAnError) {
    TempFolder folder;
    const ChildResult run = RunChild(KITLOOM_CLI_PATH, {"check-image", "1", folder.File("missing.bin")}, std::chrono::seconds(60));
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kitloom-cli: Error opening imagefile!\nFile not found!\n");
    EXPECT_EQ(run.out, "not accepted\n");
}

} // namespace
} // namespace kitloom::testing
