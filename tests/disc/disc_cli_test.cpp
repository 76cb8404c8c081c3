#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "disc/image_builder.h"
#include "disc/raw_image.h"
#include "disc_fixtures.h"

namespace kitloom::disc {
namespace {

using testing::Bytes;
using testing::TempFolder;

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class DiscCli : public ::testing::Test {
protected:
    void SetUp() override {
        builder = testing::SmallDisc();
        before = builder.Build();
        testing::WriteAll(image, before);
    }
    CliResult Cli(std::vector<std::string> arguments) {
        const std::string outPath = folder.File("stdout.txt"), errPath = folder.File("stderr.txt");
        arguments.insert(arguments.begin(), KITLOOM_CLI);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            ::close(0);
            std::vector<char*> argv;
            for (auto& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        CliResult result;
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const Bytes out = testing::ReadAll(outPath), err = testing::ReadAll(errPath);
        result.out.assign(out.begin(), out.end());
        result.err.assign(err.begin(), err.end());
        return result;
    }
    TempFolder folder;
    std::string image = folder.File("disc.bin");
    RawImageBuilder builder;
    Bytes before;
};

TEST_F(DiscCli, LsListsEveryEntryInLookupOrder) {
    const CliResult result = Cli({"ls", image});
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
    testing::WriteAll(folder.File("new.tex"), replacement);
    EXPECT_EQ(Cli({"insert", image, "/BIN/TEX_00.BIN", folder.File("new.tex")}).exitCode, 0);
    EXPECT_EQ(Cli({"extract", image, "\\BIN\\TEX_00.BIN", folder.File("out.tex")}).exitCode, 0);
    EXPECT_EQ(testing::ReadAll(folder.File("out.tex")), replacement);
    EXPECT_TRUE(testing::SectorsFailingCodes(testing::ReadAll(image)).empty());
}

struct ExitCase {
    const char* name;
    std::vector<std::string> arguments;  // IMAGE, SOURCE, OUT are filled in
    int exitCode;
    const char* inStderr;
};
class DiscCliExit : public DiscCli, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DiscCliExit, EndsWithTheRightStatusAndLeavesTheImage) {
    testing::WriteAll(folder.File("big.tex"), testing::Pattern(6145, 1));
    std::vector<std::string> arguments = GetParam().arguments;
    for (auto& argument : arguments) {
        if (argument == "IMAGE") argument = image;
        if (argument == "BIG") argument = folder.File("big.tex");
        if (argument == "OUT") argument = folder.File("out.tex");
    }
    const CliResult result = Cli(arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_NE(result.err.find(GetParam().inStderr), std::string::npos) << result.err;
    EXPECT_EQ(testing::ReadAll(image), before);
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
        const CliResult result = Cli({command, "--help"});
        EXPECT_EQ(result.exitCode, 0) << command;
        EXPECT_NE(result.out.find("IMAGE"), std::string::npos) << command;
    }
}

TEST_F(DiscCli, LsOfADamagedTreeListsWhatItFoundAndFails) {
    // \BIN gets a subdirectory record that points back at the root.
    const auto bin = *builder.Find("\\BIN");
    const auto record = EncodeDirectoryRecord({"LOOP", RootDirectorySector, 2048, 2, false, {}, 0});
    Bytes damaged = before;
    const std::size_t spare = testing::BlockAt(bin.extent + 1);
    std::copy(record.begin(), record.end(), damaged.begin() + static_cast<std::ptrdiff_t>(spare));
    testing::WriteAll(image, damaged);
    const CliResult result = Cli({"ls", image});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.out.find("\\BIN\\LOOP\t22\t2048\n"), std::string::npos) << result.out;
    EXPECT_NE(result.err.find("refers back to itself or to a directory that holds it"), std::string::npos) << result.err;
}

} // namespace
} // namespace kitloom::disc
