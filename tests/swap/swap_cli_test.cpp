// kitloom-cli's swap commands, run as the user would run them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/sample_image.h"
#include "disc/disc_catalogue.h"
#include "support/shown_catalogue.h"
#include "support/child_process.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

namespace kitloom {
namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;
    std::string output; // stdout, then stderr
    std::string err;
};

// kitloom-cli with no terminal to answer at.
RunResult RunCli(const std::vector<std::string>& arguments) {
    const testing::ChildResult run = testing::RunChild(KITLOOM_CLI_PATH, arguments, std::chrono::seconds(60));
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
    return {run.exited ? run.exitCode : -1, run.out + run.err, run.err};
}

class SwapCli : public ::testing::Test {
protected:
    testing::TempFolder folder;
    std::string image = folder.File("WE2000 J.BIN");
};

TEST_F(SwapCli, SampleImagePassesTheImageCheckWithoutAQuestion) {
    ASSERT_EQ(RunCli({"make-sample-image", "--game", "Winning Eleven 2000 J-League", image}).exitCode, 0);
    const RunResult check = RunCli({"check-image", "1", image});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output, "accepted\n");
    EXPECT_EQ(check.err, "");
    // The same image is the wrong size for game 0: the question comes, and No is the answer
    // when there is no terminal to ask.
    const RunResult other = RunCli({"check-image", "0", image});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_NE(other.output.find("SOULD BE exatcly 471698304 bytes."), std::string::npos) << other.output;
}

TEST_F(SwapCli, SwapByTeamNamesCopiesTheReadTeamsFile) {
    ASSERT_EQ(RunCli({"make-sample-image", "--game", "1", image}).exitCode, 0);
    const RunResult swap = RunCli(
        {"swap", "--game", "1", "--image", image, "--read", "jubilo iwata", "--overwrite", "Gamba Osaka", "--yes"});
    ASSERT_EQ(swap.exitCode, 0) << swap.output;
    EXPECT_NE(swap.output.find("TEX file name to insert : TEX_08.BIN"), std::string::npos);
    EXPECT_NE(swap.output.find("Editing successful!"), std::string::npos);

    testing::ScriptedPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    ASSERT_TRUE(catalogue.Open(image));
    const std::string out = folder.File("out.bin");
    ASSERT_TRUE(catalogue.ExtractFile("\\BIN\\TEX_11.BIN", out));
    EXPECT_EQ(testing::ReadBytes(out), sample::MakeSampleTex(8));
}

TEST_F(SwapCli, AnsweringNoLeavesTheImageAndFailsTheCommand) {
    ASSERT_EQ(RunCli({"make-sample-image", "--game", "1", image}).exitCode, 0);
    const auto before = fs::last_write_time(image);
    const RunResult swap =
        RunCli({"swap", "--game", "1", "--image", image, "--read", "8", "--overwrite", "11", "--no"});
    EXPECT_EQ(swap.exitCode, 1);
    EXPECT_EQ(fs::last_write_time(image), before);
}

TEST_F(SwapCli, CheckTexAsksOnlyForABrokenHeader) {
    auto bytes = sample::MakeSampleTex(3);
    const std::string good = folder.Write("good.bin", bytes);
    bytes[2] = 0x0E; // entry 0 loses its mark
    const std::string broken = folder.Write("broken.bin", bytes);

    const RunResult accepted = RunCli({"check-tex", good});
    EXPECT_EQ(accepted.exitCode, 0);
    EXPECT_EQ(accepted.output, "accepted\n");
    EXPECT_EQ(accepted.err, "");
    const RunResult declined = RunCli({"check-tex", "--no", broken});
    EXPECT_EQ(declined.exitCode, 1);
    EXPECT_NE(declined.output.find("The file SHOULD be a valid standard TEX BIN!"), std::string::npos);
    EXPECT_EQ(RunCli({"check-tex", "--yes", broken}).exitCode, 0);
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* expected; // must appear in the output
};
class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndOfferTheClosestNames) {
    const RunResult result = RunCli(GetParam().arguments);
    EXPECT_EQ(result.exitCode, 2) << result.output;
    EXPECT_NE(result.output.find(GetParam().expected), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Names, UsageErrors,
    ::testing::Values(
        UsageCase{"misspelt_team",
                  {"swap", "--game", "1", "--image", "x.bin", "--read", "Gamba Osak", "--overwrite", "0"},
                  "11  Gamba Osaka"},
        UsageCase{"team_of_the_other_table",
                  {"swap", "--game", "0", "--image", "x.bin", "--read", "Jubilo Iwata", "--overwrite", "0"},
                  "unknown team \"Jubilo Iwata\""},
        UsageCase{"index_past_the_table",
                  {"swap", "--game", "2", "--image", "x.bin", "--read", "41", "--overwrite", "0"},
                  // A number past the table gets the valid range, not names that look like it.
                  "no team 41: teams are numbered 0 to 40"},
        UsageCase{"misspelt_game", {"teams", "ISSPro Evolution 2 (Englsh)"}, "3  ISSPro Evolution 2 (English)"},
        UsageCase{"read_and_custom",
                  {"swap", "--game", "1", "--image", "x", "--read", "1", "--custom", "y", "--overwrite", "0"},
                  "excludes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TeamsCommand, ListsIndexFileAndName) {
    const RunResult result = RunCli({"teams", "0"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("100\tTEX_A0.BIN\tSecret 1\n"), std::string::npos);
    EXPECT_NE(result.output.find("104\tTEX_A4.BIN\tEdit Team Shirt\n"), std::string::npos);
}

} // namespace
} // namespace kitloom
