#include <gtest/gtest.h>

#include <chrono>

#include "disc/raw_image.h"
#include "disc_fixtures.h"
#include "sample/journal_bytes.h"
#include "support/child_process.h"

namespace kitloom::disc {
namespace {

using testing::Bytes;
using testing::ChildResult;
using testing::ReadBytes;
using testing::TempFolder;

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
    const Bytes journal = sample::EncodeJournal({before.size() + Sector::RawSize, {}, std::nullopt});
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
    const auto record = sample::EncodeDirectoryRecord({"LOOP", RootDirectorySector, 2048, 2, false, {}, 0});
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
