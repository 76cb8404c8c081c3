// kitloom-cli's swap commands, run as the user would run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "sample/sample_image.h"
#include "disc/disc_catalogue.h"
#include "platform/file.h"
#include "support/child_process.h"
#include "support/scripted_prompts.h"
#include "support/system_quirks.h"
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
    disc::DiscCatalogue catalogue(prompts);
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
                  "unknown team \"41\""},
        UsageCase{"misspelt_game", {"teams", "ISSPro Evolution 2 (Englsh)"}, "3  ISSPro Evolution 2 (English)"},
        UsageCase{"read_and_custom",
                  {"swap", "--game", "1", "--image", "x", "--read", "1", "--custom", "y", "--overwrite", "0"},
                  "excludes"}),
    [](const auto& info) { return std::string(info.param.name); });

// kitloom-cli copied into a folder of its own, whose name is no ASCII: a swap works in
// "Temp" beside the program, and in a private folder of the user's temporary folder when
// that one cannot be had.
class SwapWorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::CreateFolder(home));
        ASSERT_TRUE(platform::CreateFolder(userTemp));
        const fs::path original(KITLOOM_CLI_PATH);
        fs::copy_file(original, home / original.filename());
        program = platform::PathToUtf8(home / original.filename());
        image = folder.File("WE2000.BIN");
        const testing::ChildResult made =
            testing::RunChild(program, {"make-sample-image", "--game", "1", image}, std::chrono::seconds(60));
        ASSERT_TRUE(made.exited && made.exitCode == 0) << made.err;
    }

    // Gamba Osaka's shirt over Kashima Antlers', as the user would ask for it.
    RunResult Swap() {
        const testing::UserTempFolderOverride temp(userTemp);
        const testing::ChildResult run = testing::RunChild(
            program, {"swap", "--game", "1", "--image", image, "--read", "11", "--overwrite", "0", "--yes"},
            std::chrono::seconds(60));
        EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
        return {run.exited ? run.exitCode : -1, run.out + run.err, run.err};
    }

    std::vector<std::uint8_t> TexOnDisc(const std::string& key) {
        testing::ScriptedPrompts prompts;
        disc::DiscCatalogue catalogue(prompts);
        EXPECT_TRUE(catalogue.Open(image));
        const std::string out = folder.File("out.bin");
        EXPECT_TRUE(catalogue.ExtractFile(key, out));
        return testing::ReadBytes(out);
    }

    std::vector<std::string> Names(const fs::path& at) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(at)) names.push_back(platform::PathToUtf8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder folder;
    fs::path home = folder.Path() / platform::PathFromUtf8("\xC3\x89quipe \xC3\xB1");
    fs::path work = home / "Temp";
    fs::path userTemp = folder.Path() / "user-temp";
    std::string program;
    std::string image;
};

TEST_F(SwapWorkFolder, TempBesideTheProgramIsUsedAndItsOwnFilesKept) {
    ASSERT_TRUE(platform::CreateFolder(work));
    testing::WriteBytes(work / "notes.txt", {'k', 'e', 'e', 'p'});
    const RunResult swap = Swap();
    ASSERT_EQ(swap.exitCode, 0) << swap.output;
    EXPECT_EQ(TexOnDisc("\\BIN\\TEX_00.BIN"), sample::MakeSampleTex(11));
    EXPECT_EQ(Names(work), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(fs::is_empty(userTemp));
}

TEST_F(SwapWorkFolder, TempIsMadeWhenMissingAndRemovedAfterwards) {
    const RunResult swap = Swap();
    ASSERT_EQ(swap.exitCode, 0) << swap.output;
    EXPECT_EQ(TexOnDisc("\\BIN\\TEX_00.BIN"), sample::MakeSampleTex(11));
    EXPECT_FALSE(platform::FileExists(work));
    EXPECT_TRUE(fs::is_empty(userTemp));
}

TEST_F(SwapWorkFolder, TempHeldByAnotherKitloomSendsTheSwapToAPrivateFolder) {
    ASSERT_TRUE(platform::CreateFolder(work));
    // Another Kitloom in the middle of a swap: its work file and its lock on the folder.
    testing::WriteBytes(work / "TEX_11.BIN", {'t', 'h', 'e', 'i', 'r', 's'});
    auto theirs = platform::FolderLock::TryAcquire(work);
    ASSERT_TRUE(theirs);
    const RunResult swap = Swap();
    theirs.reset();
    ASSERT_EQ(swap.exitCode, 0) << swap.output;
    EXPECT_EQ(TexOnDisc("\\BIN\\TEX_00.BIN"), sample::MakeSampleTex(11));
    EXPECT_EQ(testing::ReadBytes(work / "TEX_11.BIN"), (std::vector<std::uint8_t>{'t', 'h', 'e', 'i', 'r', 's'}));
    EXPECT_TRUE(fs::is_empty(userTemp)) << "the private folder is removed";
}

TEST_F(SwapWorkFolder, AFileCalledTempSendsTheSwapToAPrivateFolder) {
    testing::WriteBytes(work, {'m', 'i', 'n', 'e'});
    const RunResult swap = Swap();
    ASSERT_EQ(swap.exitCode, 0) << swap.output;
    EXPECT_EQ(TexOnDisc("\\BIN\\TEX_00.BIN"), sample::MakeSampleTex(11));
    EXPECT_EQ(testing::ReadBytes(work), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_TRUE(fs::is_empty(userTemp));
}

TEST(TeamsCommand, ListsIndexFileAndName) {
    const RunResult result = RunCli({"teams", "0"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.output.find("100\tTEX_A0.BIN\tSecret 1\n"), std::string::npos);
    EXPECT_NE(result.output.find("104\tTEX_A4.BIN\tEdit Team Shirt\n"), std::string::npos);
}

} // namespace
} // namespace kitloom
