// kitloom-cli export-shirts and apply-shirts, run as the user would run them, on the sample
// image of a game.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/disc_catalogue.h"
#include "disc/raw_image.h"
#include "games/team_table.h"
#include "platform/file.h"
#include "sample/sample_image.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kitloom {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::WriteBytes;

struct RunResult {
    int exitCode = -1;
    std::string output; // stdout, then stderr
};

// kitloom-cli with no terminal to answer at.
RunResult RunCli(const std::vector<std::string>& arguments) {
    const testing::ChildResult run = testing::RunChild(KITLOOM_CLI_PATH, arguments, std::chrono::seconds(120));
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
    return {run.exited ? run.exitCode : -1, run.out + run.err};
}

bool Says(const RunResult& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

// A digest of a whole file read a megabyte at a time: the sample image is 440 MB, mostly holes.
std::uint64_t Digest(const std::string& path) {
    auto file = platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::Read);
    if (!file) return 0;
    std::vector<std::uint8_t> chunk(1 << 20);
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint64_t at = 0;;) {
        const std::size_t got = file->ReadAt(at, chunk);
        for (std::size_t k = 0; k < got; ++k) hash = (hash ^ chunk[k]) * 1099511628211ull;
        if (got < chunk.size()) return hash ^ at;
        at += got;
    }
}

// The sample J-League image (team i holds MakeSampleTex(i)) and folders beside it.
class ShirtSetCli : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunCli({"make-sample-image", "--game", "1", image}).exitCode, 0);
        originalDigest = Digest(image);
    }

    Bytes DiscFile(unsigned team) const {
        disc::DiscCatalogue catalogue;
        EXPECT_TRUE(catalogue.Open(image).has_value());
        const std::vector<std::string> keys{"\\BIN\\" + games::TexFileName(team)};
        auto files = catalogue.ReadFiles(keys);
        return files ? files->front() : Bytes{};
    }

    // A file in a folder, named as the program names it in its messages (with the system's separator).
    static std::string In(const std::string& folderPath, const std::string& name) {
        return platform::PathToUtf8(platform::PathFromUtf8(folderPath) / platform::PathFromUtf8(name));
    }
    static std::string In(const std::string& folderPath, unsigned team) {
        return In(folderPath, games::TexFileName(team));
    }

    RunResult Apply(const std::string& from, std::vector<std::string> more = {"--yes"}) const {
        std::vector<std::string> arguments{"apply-shirts", "--game", "1", "--image", image, "--from", from};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return RunCli(arguments);
    }

    testing::TempFolder folder;
    std::string image = folder.File("WE2000 J.BIN");
    std::string set = folder.File("set");
    std::uint64_t originalDigest = 0;
};

TEST_F(ShirtSetCli, ExportThenApplyCarriesChangedShirtsInAndReportsTheRestUnchanged) {
    const RunResult exported = RunCli({"export-shirts", "--game", "1", "--image", image, "--to", set});
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_TRUE(Says(exported, "Teams whose shirts were exported to " + set + ": 41."));
    for (unsigned team : {0u, 11u, 40u}) EXPECT_EQ(ReadBytes(In(set, team)), sample::MakeSampleTex(team));
    EXPECT_EQ(Digest(image), originalDigest);

    // Gamba Osaka gets a shorter file, Jubilo Iwata's is cut short too; the rest stay.
    Bytes gamba = sample::MakeSampleTex(11);
    gamba.resize(gamba.size() - gamba.size() % disc::Sector::UserDataSize + 10);
    Bytes jubilo = sample::MakeSampleTex(8);
    jubilo.resize(jubilo.size() - 1);
    WriteBytes(In(set, 11), gamba);
    WriteBytes(In(set, 8), jubilo);
    const RunResult applied = Apply(set);
    ASSERT_EQ(applied.exitCode, 0) << applied.output;
    EXPECT_TRUE(Says(applied, "Game name : Winning Eleven 2000 J-League\nImagefile name : " + image +
                                  "\nShirt set folder : " + set + "\n"))
        << applied.output;
    EXPECT_TRUE(Says(applied, "Gamba Osaka : TEX_11.BIN : " + std::to_string(sample::MakeSampleTex(11).size()) +
                                  " -> " + std::to_string(gamba.size()) + " bytes"))
        << applied.output;
    EXPECT_TRUE(Says(applied, "Kashima Antlers : TEX_00.BIN : unchanged")) << applied.output;
    EXPECT_TRUE(Says(applied, "Teams whose shirts were written into " + image + ": 2.")) << applied.output;
    EXPECT_EQ(DiscFile(11), gamba);
    EXPECT_EQ(DiscFile(8), jubilo);
    EXPECT_EQ(DiscFile(12), sample::MakeSampleTex(12));

    // Applied again, there is nothing to do and nothing to ask.
    const RunResult again = Apply(set, {"--no"});
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(Says(again, "The image holds every shirt of " + set + " already: nothing was written."));
}

TEST_F(ShirtSetCli, TheBackupPutsTheImageBackByteForByte) {
    fs::create_directory(set);
    for (unsigned team : {3u, 20u, 40u}) {
        Bytes other = sample::MakeSampleTex(team + 200);
        other.resize(sample::MakeSampleTex(team).size(), 0x77); // in the room it has
        WriteBytes(In(set, team), other);
    }
    const std::string backup = folder.File("backup");
    const RunResult applied = Apply(set, {"--backup", backup, "--yes"});
    ASSERT_EQ(applied.exitCode, 0) << applied.output;
    EXPECT_TRUE(Says(applied, "The shirts they replaced are kept in " + backup)) << applied.output;
    ASSERT_NE(Digest(image), originalDigest);
    for (unsigned team : {3u, 20u, 40u}) EXPECT_EQ(ReadBytes(In(backup, team)), sample::MakeSampleTex(team));
    EXPECT_FALSE(fs::exists(In(backup, 4))) << "only the teams that change";

    const RunResult restored = Apply(backup);
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    EXPECT_EQ(Digest(image), originalDigest);
}

TEST_F(ShirtSetCli, BadFoldersAreRefusedWithNothingWritten) {
    const std::string file = folder.Write("a file", {1, 2, 3});
    const std::string empty = folder.File("empty");
    fs::create_directory(empty);
    struct Case {
        std::string from;
        std::string says;
    };
    for (const Case& c : {Case{folder.File("missing"), "The folder " + folder.File("missing") + " does not exist."},
                          Case{file, file + " is a file, not a folder of shirts."},
                          Case{empty, "The folder " + empty + " holds no TEX file of a team of Winning Eleven 2000 "
                                                              "J-League."}}) {
        const RunResult run = Apply(c.from);
        EXPECT_EQ(run.exitCode, 1) << c.from;
        EXPECT_TRUE(Says(run, "kitloom-cli: " + c.says)) << run.output;
        EXPECT_TRUE(Says(run, "Nothing was written.")) << run.output;
    }
    const RunResult exported = RunCli({"export-shirts", "--game", "1", "--image", image, "--to", file, "--yes"});
    EXPECT_EQ(exported.exitCode, 1);
    EXPECT_TRUE(Says(exported, file + " is a file, not a folder of shirts.")) << exported.output;
    EXPECT_EQ(ReadBytes(file), (Bytes{1, 2, 3}));
    EXPECT_EQ(Digest(image), originalDigest);
}

TEST_F(ShirtSetCli, EveryFileAtFaultIsNamedAndNothingIsWritten) {
    fs::create_directory(set);
    Bytes fits = sample::MakeSampleTex(30);
    WriteBytes(In(set, 2), fits);
    Bytes tooLarge = sample::MakeSampleTex(5);
    tooLarge.resize(disc::BlocksFor(tooLarge.size()) * disc::Sector::UserDataSize + 1);
    WriteBytes(In(set, 5), tooLarge);
    Bytes alsoTooLarge = sample::MakeSampleTex(9);
    alsoTooLarge.resize(70000);
    WriteBytes(In(set, 9), alsoTooLarge);
    const RunResult run = Apply(set);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Says(run, "These files of " + set + " cannot be applied, so nothing was written:")) << run.output;
    EXPECT_TRUE(Says(run, "The file " + In(set, 5) + " (" + std::to_string(tooLarge.size()) + " bytes)")) << run.output;
    EXPECT_TRUE(Says(run, "The file " + In(set, 9) + " (70000 bytes)")) << run.output;
    EXPECT_FALSE(Says(run, In(set, 2))) << run.output;
    EXPECT_EQ(Digest(image), originalDigest);
}

TEST_F(ShirtSetCli, TwoFilesForOneTeamAreRefused) {
    fs::create_directory(set);
    WriteBytes(In(set, 7), sample::MakeSampleTex(1));
    WriteBytes(set + "/tex_07.bin", sample::MakeSampleTex(2));
    if (ReadBytes(In(set, 7)) == sample::MakeSampleTex(2)) GTEST_SKIP() << "names ignore case here";
    const RunResult run = Apply(set);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Says(run, "Some teams have more than one file in " + set)) << run.output;
    EXPECT_TRUE(Says(run, "Shimizu S-Pulse: TEX_07.BIN, tex_07.bin")) << run.output;
    EXPECT_EQ(Digest(image), originalDigest);
}

TEST_F(ShirtSetCli, AMalformedIndexIsReportedAndTheSetStillApplies) {
    fs::create_directory(set);
    Bytes other = sample::MakeSampleTex(99);
    other.resize(sample::MakeSampleTex(6).size());
    WriteBytes(In(set, 6), other);
    WriteBytes(set + "/teams.txt", {'n', 'o', 'p', 'e'});
    WriteBytes(set + "/photo.png", {1});
    const RunResult run = Apply(set);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(Says(run, In(set, "teams.txt") + " is not as export writes it, so it was ignored")) << run.output;
    EXPECT_TRUE(Says(run, "left alone: photo.png")) << run.output;
    EXPECT_EQ(DiscFile(6), other);
}

TEST_F(ShirtSetCli, NoToAnyQuestionWritesNothing) {
    fs::create_directory(set);
    Bytes broken = sample::MakeSampleTex(4);
    broken[2] = 0;
    WriteBytes(In(set, 4), broken);
    const RunResult header = Apply(set, {"--no"});
    EXPECT_EQ(header.exitCode, 1);
    EXPECT_TRUE(Says(header, "These files do not follow the TEX header rule:\n" + In(set, 4))) << header.output;
    EXPECT_TRUE(Says(header, "These files were refused, as they do not follow the TEX header rule:\n" + In(set, 4)))
        << header.output;

    WriteBytes(In(set, 4), sample::MakeSampleTex(4 + 300));
    fs::resize_file(In(set, 4), sample::MakeSampleTex(4).size());
    const RunResult summary = Apply(set, {"--no"});
    EXPECT_EQ(summary.exitCode, 1);
    EXPECT_TRUE(Says(summary, "Proceed with command?\n> no")) << summary.output;
    EXPECT_TRUE(Says(summary, "Nothing was written.")) << summary.output;

    // The set's own folder is no place for its backup.
    const RunResult backup = Apply(set, {"--backup", set, "--yes"});
    EXPECT_EQ(backup.exitCode, 1);
    EXPECT_TRUE(Says(backup, "The backup folder " + set + " is the folder of the set being applied")) << backup.output;

    // An image of another game's size is questioned as check-image questions it.
    const RunResult otherGame = RunCli({"apply-shirts", "--game", "0", "--image", image, "--from", set, "--no"});
    EXPECT_EQ(otherGame.exitCode, 1);
    EXPECT_TRUE(Says(otherGame, "SOULD BE exatcly")) << otherGame.output;
    EXPECT_EQ(Digest(image), originalDigest);
}

} // namespace
} // namespace kitloom
