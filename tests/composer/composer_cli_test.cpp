// kitloom-cli tex-info and compose, run as a user would run them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/tex_fixture.h"

namespace {

using kitloom::testing::Bytes;
namespace fx = kitloom::testing;

// Result of one kitloom-cli run; exitCode stays -1 when the child did not exit normally, so any
// exit-code check then fails.
struct CliRun {
    int exitCode = -1;
    std::string output; // stdout and stderr together
};

// kitloom-cli with no terminal to answer at.
CliRun RunCli(const std::vector<std::string>& arguments) {
    const fx::ChildResult run = fx::RunChild(KITLOOM_CLI_PATH, arguments, std::chrono::seconds(60));
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
    // A run ended by a signal reports -1 rather than an unset code, and stdout comes before stderr
    // so a search finds text from either stream.
    return {run.exited ? run.exitCode : -1, run.out + run.err};
}

// Each test gets a fresh folder holding two TEX files built in code; newPath is never created
// here. Members initialize in declaration order, so folder must stay above the paths it makes.
class ComposerCli : public ::testing::Test {
protected:
    fx::TempFolder folder;
    fx::TexBlockContents blocks = fx::PatternBlocks(fx::SmallTexBlockLengths, 1);
    Bytes source = fx::MakeTexFile(blocks);
    std::string sourcePath = folder.File("TEX_08.BIN");
    std::string otherPath = folder.File("TEX_09.BIN");
    std::string newPath = folder.File("Custom.bin");
    // One length per block, differing from the small lengths, so a block taken from the wrong file
    // changes the output bytes.
    std::array<std::size_t, 11> otherLengths{40, 24, 26, 28, 30, 32, 34, 36, 38, 22, 44};
    fx::TexBlockContents otherBlocks = fx::PatternBlocks(otherLengths, 2);

    void SetUp() override {
        fx::WriteBytes(sourcePath, source);
        fx::WriteBytes(otherPath, fx::MakeTexFile(otherBlocks));
    }
};

TEST_F(ComposerCli, TexInfoListsPointersAndBlocks) {
    const CliRun run = RunCli({"tex-info", sourcePath});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("header rule: kept"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" 0=16 1=80 "), std::string::npos) << run.output;
    // Block 5, the shirt 2 texture: file offsets 212 to 292, 80 bytes.
    EXPECT_NE(run.output.find("shirt 2       212     292      80"), std::string::npos) << run.output;

    Bytes broken = source;
    // Zeroes byte 15, the last byte of the four-byte header entry E3; the test expects this one
    // change to break the header rule.
    broken[4 * 3 + 3] = 0;
    // Overwrites the second fixture file, which no later step of this test uses as a TEX source.
    fx::WriteBytes(otherPath, broken);
    EXPECT_NE(RunCli({"tex-info", otherPath}).output.find("header rule: broken"), std::string::npos);
    // A missing file gives exit code 1, while bad command lines give 2.
    EXPECT_EQ(RunCli({"tex-info", folder.File("missing.bin")}).exitCode, 1);
}

struct UsageCase {
    const char* name;
    // The cases differ only in these trailing arguments; every one expects the same outcome.
    std::vector<std::string> arguments; // after "compose --out NEW --from SRC"
};
class ComposeUsage : public ComposerCli, public ::testing::WithParamInterface<UsageCase> {};

// Most cases pass --yes, so the refusal cannot come from an unanswered confirmation; exit 2 with
// no new file shows the slots are checked before anything is written.
TEST_P(ComposeUsage, IsRefusedWithExitCode2AndNothingWritten) {
    std::vector<std::string> arguments{"compose", "--out", newPath, "--from", sourcePath};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_FALSE(std::filesystem::exists(newPath));
}
INSTANTIATE_TEST_SUITE_P(
    BadSlots, ComposeUsage,
    ::testing::Values(UsageCase{"unknown_slot", {"--slot", "shorts=x.bin", "--yes"}},
                      UsageCase{"part_for_fixed_slot", {"--slot", "referee=x.bin:P1", "--yes"}},
                      UsageCase{"part_for_mini_flags_texture", {"--slot", "mf-texture=x.bin:MF", "--yes"}},
                      UsageCase{"palette_part_for_texture", {"--slot", "p1-texture=x.bin:G1", "--yes"}},
                      UsageCase{"unknown_part", {"--slot", "p1-palette=x.bin:Z9", "--yes"}},
                      UsageCase{"no_file", {"--slot", "p1-palette=", "--yes"}},
                      UsageCase{"no_equals", {"--slot", "p1-palette", "--yes"}},
                      UsageCase{"yes_and_no", {"--yes", "--no"}},
                      UsageCase{"short_yes_and_no", {"-y", "-n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComposerCli, NoWritesNothingAndFails) {
    // --no answers the confirmation: the summary is still printed, ending in the question, and the
    // run exits 1.
    const CliRun run = RunCli({"compose", "--out", newPath, "--from", sourcePath, "--no"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("OK to Proceed?"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(newPath));
}

TEST_F(ComposerCli, DefaultPartsReproduceTheSource) {
    const CliRun run = RunCli({"compose", "--out", newPath, "--from", sourcePath, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The misspelling is the program's own text and must match exactly.
    EXPECT_NE(run.output.find("New TEX file succesully created!"), std::string::npos);
    EXPECT_EQ(fx::ReadBytes(newPath), source);
}

// Composes once into a new file, then over otherPath, which is also the --from source. Equal bytes
// show that every source is read before the output is written.
TEST_F(ComposerCli, ComposingOverOneOfItsSourcesGivesTheBytesOfANewFile) {
    const std::vector<std::string> slots{"--slot", "p1-texture=" + sourcePath + ":p2", "--yes"};
    auto into = [&](const std::string& out) {
        std::vector<std::string> arguments{"compose", "--out", out, "--from", otherPath};
        arguments.insert(arguments.end(), slots.begin(), slots.end());
        return RunCli(arguments);
    };
    ASSERT_EQ(into(newPath).exitCode, 0);
    const CliRun over = into(otherPath);
    EXPECT_EQ(over.exitCode, 0) << over.output;
    EXPECT_EQ(fx::ReadBytes(otherPath), fx::ReadBytes(newPath));
    auto expected = otherBlocks;
    // The p1-texture slot with part p2 puts the source's block index 4 (the shirt 2 texture) into
    // block 0.
    expected[0] = blocks[4];
    EXPECT_EQ(fx::ReadBytes(otherPath), fx::MakeTexFile(expected));
}

TEST_F(ComposerCli, AFileThatIsNoTexFileIsReplacedOnlyWithYes) {
    // A disc image in miniature where the new file was to go: no TEX header, and larger
    // than any TEX file.
    const Bytes image = fx::Pattern(70000, 6);
    fx::WriteBytes(newPath, image);
    const std::string question =
        newPath + " exists already and is not a TEX file (70000 bytes). Replace it with the new TEX file?";
    // Neither --yes nor --no is given, and there is no terminal to answer the replace question, so
    // the run exits 1 and the image is left as it was.
    const CliRun asked = RunCli({"compose", "--out", newPath, "--from", sourcePath});
    EXPECT_EQ(asked.exitCode, 1);
    EXPECT_EQ(fx::ReadBytes(newPath), image);
    const CliRun yes = RunCli({"compose", "--out", newPath, "--from", sourcePath, "--yes"});
    EXPECT_EQ(yes.exitCode, 0) << yes.output;
    EXPECT_NE(yes.output.find(question), std::string::npos) << yes.output;
    EXPECT_EQ(fx::ReadBytes(newPath), source);
    // Expects only the source, the other file and the new file, so no temporary file is left
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3) << "stray files";
}

TEST_F(ComposerCli, SlotsTakeOtherFilesAndParts) {
    const CliRun run = RunCli({"compose", "--out", newPath, "--from", otherPath, "--slot",
                               "p1-texture=" + sourcePath + ":p2", "--slot", "mf-palette=" + sourcePath + ":P1", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Mini Flags Palette : \t\t" + sourcePath + " [P1]"), std::string::npos) << run.output;
    auto expected = otherBlocks;
    expected[0] = blocks[4];
    // mf-palette with part P1 puts the players' palette of shirt 1 (block index 2) into block
    // index 9.
    expected[9] = blocks[2];
    EXPECT_EQ(fx::ReadBytes(newPath), fx::MakeTexFile(expected));
}

TEST_F(ComposerCli, RejectedSourceEndsWithTheInputMessage) {
    const std::string bad = folder.File("NOT_TEX.BIN");
    fx::WriteBytes(bad, Bytes(64, 0x11));
    // 64 bytes of 0x11 fail the TEX check. --no is given as well, so even if the check passed,
    // nothing could be written.
    const CliRun run = RunCli({"compose", "--out", newPath, "--from", sourcePath, "--slot", "referee=" + bad, "--no"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("The file SHOULD be a valid standard TEX BIN!"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("New TEX file missed or not all shirts specified!"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(newPath));
}

} // namespace
