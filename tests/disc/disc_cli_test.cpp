#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "disc/raw_image.h"
#include "disc_fixtures.h"
#include "platform/file.h"
#include "support/child_process.h"
#include "support/directory_record_bytes.h"
#include "support/journal_bytes.h"

namespace kitloom::disc {
namespace {

using testing::Bytes;
using testing::ChildResult;
using testing::ReadBytes;
using testing::TempFolder;

namespace fs = std::filesystem;

constexpr std::chrono::seconds ChildTimeout{60};

// kitloom-cli on a small image file.
class DiscCli : public ::testing::Test {
protected:
    void SetUp() override {
        builder = testing::SmallDisc();
        before = builder.Build();
        testing::WriteBytes(image, before);
    }
    // An ended run's status, -1 when it did not end through exit().
    ChildResult Cli(const std::vector<std::string>& arguments) {
        ChildResult result = testing::RunChild(KITLOOM_CLI, arguments, ChildTimeout);
        if (!result.exited) result.exitCode = -1;
        return result;
    }
    TempFolder folder;
    std::string image = folder.File("disc.bin");
    sample::RawImageBuilder builder;
    Bytes before;
};

TEST_F(DiscCli, LsListsEveryEntryInLookupOrder) {
    const ChildResult result = Cli({"ls", image});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 20);
    const auto tex00 = *builder.Find("\\BIN\\TEX_00.BIN");
    // Entry 15, read on from the root into \BIN's records, heads the first bucket.
    EXPECT_EQ(result.out.rfind("\\TEX_00.BIN\t" + std::to_string(tex00.extent) + "\t5000\n", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("\n\\BIN\\TEX_00.BIN\t" + std::to_string(tex00.extent) + "\t5000\n"), std::string::npos);
    EXPECT_NE(result.out.find("\n\\BIN\\\\x01\t"), std::string::npos);
    EXPECT_TRUE(result.err.empty());
}

TEST_F(DiscCli, ExtractAndInsertTakeSlashOrBackslashKeys) {
    const Bytes replacement = testing::Pattern(4000, 3);
    folder.Write("new.tex", replacement);
    EXPECT_EQ(Cli({"insert", image, "/BIN/TEX_00.BIN", folder.File("new.tex")}).exitCode, 0);
    EXPECT_EQ(Cli({"extract", image, "\\BIN\\TEX_00.BIN", folder.File("out.tex")}).exitCode, 0);
    EXPECT_EQ(ReadBytes(folder.File("out.tex")), replacement);
    EXPECT_TRUE(testing::SectorsFailingCodes(ReadBytes(image)).empty());
}

TEST_F(DiscCli, ExtractTellsOfAForeignJournalOnceAndLeavesIt) {
    // A journal recorded for the image one sector longer: not this image's.
    const Bytes journal = testing::EncodeJournal({before.size() + Sector::RawSize, {}, std::nullopt});
    const std::string journalPath = folder.Write("disc.bin.kitloom-journal", journal);
    const ChildResult result = Cli({"extract", image, "/BIN/TEX_00.BIN", folder.File("out.tex")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string told = "belongs to another image or another size of this one";
    const std::size_t first = result.err.find(told);
    ASSERT_NE(first, std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(told, first + 1), std::string::npos) << "told more than once:\n" << result.err;
    EXPECT_NE(result.err.find("the journal can be removed:\n" + journalPath), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(journalPath), journal);
    EXPECT_EQ(ReadBytes(image), before);
}

struct ExitCase {
    const char* name;
    std::vector<std::string> arguments;  // IMAGE, SOURCE, OUT are filled in
    int exitCode;
    const char* inStderr;
};
class DiscCliExit : public DiscCli, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DiscCliExit, EndsWithTheRightStatusAndLeavesTheImage) {
    folder.Write("big.tex", testing::Pattern(6145, 1));
    std::vector<std::string> arguments = GetParam().arguments;
    for (auto& argument : arguments) {
        if (argument == "IMAGE") argument = image;
        if (argument == "BIG") argument = folder.File("big.tex");
        if (argument == "OUT") argument = folder.File("out.tex");
    }
    const ChildResult result = Cli(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_NE(result.err.find(GetParam().inStderr), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(image), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DiscCliExit,
    ::testing::Values(
        ExitCase{"UnknownKey", {"extract", "IMAGE", "/BIN/TEX_09.BIN", "OUT"}, 1, "No file \\BIN\\TEX_09.BIN"},
        ExitCase{"WrongCase", {"insert", "IMAGE", "/bin/tex_00.bin", "BIG"}, 1, "No file \\bin\\tex_00.bin"},
        ExitCase{"TooLarge", {"insert", "IMAGE", "/BIN/TEX_00.BIN", "BIG"}, 1, "is larger than the room of"},
        ExitCase{"NotAnImage", {"ls", "BIG"}, 1, "The file isn't in a BIN standard compatible format."},
        ExitCase{"MissingImage", {"ls", "/no/such/image.bin"}, 1, "File not found!"},
        ExitCase{"MissingArgument", {"extract", "IMAGE", "/BIN/TEX_00.BIN"}, 2, "OUT"},
        ExitCase{"ExtraArgument", {"ls", "IMAGE", "more"}, 2, "more"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every name of the image itself as extract's output: refused before a byte is written,
// with both paths named. The text of the path decides nothing; the file does.
struct SameFileCase {
    const char* name;
    // The output's path, made from the folder and the image's path; empty: not possible here.
    std::string (*output)(const TempFolder& folder, const std::string& image);
};
class ExtractIntoTheImage : public DiscCli, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(ExtractIntoTheImage, IsRefusedAndNothingIsWritten) {
    const std::string output = GetParam().output(folder, image);
    if (output.empty()) GTEST_SKIP() << "no such name on this system";
    const auto namesBefore = std::distance(fs::directory_iterator(folder.Path()), {});
    const ChildResult result = Cli({"extract", image, "/BIN/TEX_00.BIN", output});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find(output + " is the same file as " + image + ", which this command reads"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadBytes(image), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), namesBefore) << "a file was left";
}

std::string Subfolder(const TempFolder& folder) {
    fs::create_directory(folder.Path() / "sub");
    return folder.File("sub");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExtractIntoTheImage,
    ::testing::Values(
        SameFileCase{"Itself", [](const TempFolder&, const std::string& image) { return image; }},
        SameFileCase{"DotSlash", [](const TempFolder& folder, const std::string&) { return folder.File("./disc.bin"); }},
        SameFileCase{"DotDot",
                     [](const TempFolder& folder, const std::string&) { return Subfolder(folder) + "/../disc.bin"; }},
        SameFileCase{"SymbolicLink",
                     [](const TempFolder& folder, const std::string& image) {
                         std::error_code error;
                         fs::create_symlink(platform::PathFromUtf8(image), folder.Path() / "link.bin", error);
                         return error ? std::string() : folder.File("link.bin");
                     }},
        SameFileCase{"HardLink",
                     [](const TempFolder& folder, const std::string& image) {
                         std::error_code error;
                         fs::create_hard_link(platform::PathFromUtf8(image), folder.Path() / "hard.bin", error);
                         return error ? std::string() : folder.File("hard.bin");
                     }},
        // Where names ignore letter case (Windows), DISC.BIN is the image too.
        SameFileCase{"OtherLetterCase",
                     [](const TempFolder& folder, const std::string&) {
                         return fs::exists(folder.Path() / "DISC.BIN") ? folder.File("DISC.BIN") : std::string();
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiscCli, ExtractOfADirectoryIsRefused) {
    const ChildResult result = Cli({"extract", image, "/BIN", folder.File("out.tex")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("\\BIN is a directory, not a file, in " + image), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder.File("out.tex")));
}

TEST_F(DiscCli, ExtractTakesTheOneKeyThatDiffersOnlyInCaseAndSaysWhich) {
    const ChildResult result = Cli({"extract", image, "bin/tex_01.bin", folder.File("out.tex")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("No file bin\\tex_01.bin in " + image + "; using \\BIN\\TEX_01.BIN"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(ReadBytes(folder.File("out.tex")), testing::Pattern(4096, 3));
}

TEST_F(DiscCli, ExtractOfAKeyTwoFilesMatchIgnoringCaseFails) {
    sample::RawImageBuilder twins;
    twins.AddDirectory("\\BIN");
    twins.AddFile("\\BIN\\TEX_00.BIN", testing::Pattern(10, 1));
    twins.AddFile("\\BIN\\tex_00.bin", testing::Pattern(10, 2));
    testing::WriteBytes(image, twins.Build());
    const ChildResult result = Cli({"extract", image, "/Bin/Tex_00.Bin", folder.File("out.tex")});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("No file \\Bin\\Tex_00.Bin"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(folder.File("out.tex")));
}

TEST_F(DiscCli, EveryCommandHasHelp) {
    for (const char* command : {"ls", "extract", "insert"}) {
        const ChildResult result = Cli({command, "--help"});
        EXPECT_EQ(result.exitCode, 0) << command;
        EXPECT_NE(result.out.find("IMAGE"), std::string::npos) << command;
    }
}

TEST_F(DiscCli, LsOfADamagedTreeListsWhatItFoundAndFails) {
    // \BIN gets a subdirectory record that points back at the root.
    const auto bin = *builder.Find("\\BIN");
    const auto record = testing::EncodeDirectoryRecord({"LOOP", RootDirectorySector, 2048, 2, false, {}, 0});
    Bytes damaged = before;
    const std::size_t spare = testing::BlockAt(bin.extent + 1);
    std::copy(record.begin(), record.end(), damaged.begin() + static_cast<std::ptrdiff_t>(spare));
    testing::WriteBytes(image, damaged);
    const ChildResult result = Cli({"ls", image});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("\\BIN\\LOOP\t22\t2048\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("refers back to itself or to a directory that holds it"), std::string::npos) << result.err;
}

} // namespace
} // namespace kitloom::disc
