// Every kitloom-cli command that may ask a question takes the same answer flags, long and
// short. Each row arranges files so that the command asks at least once; Yes lets it
// finish, No ends it at the first question.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "disc/raw_image.h"
#include "sample/image_builder.h"
#include "support/child_process.h"
#include "support/tex_fixture.h"

namespace kitloom::testing {
namespace {

// Writes what the command needs into the folder and gives its arguments, flag left out.
using Arrange = std::vector<std::string> (*)(const TempFolder&);

struct AskingCommand {
    const char* name;
    Arrange arrange;
    const char* madeOnYes; // a file that Yes makes and No does not; nullptr for none
};

Bytes GoodTex() { return MakeTexFile(PatternBlocks(SmallTexBlockLengths, 1)); }

// An image of a few sectors, far from the size of any game's: the image check asks.
std::string SmallImage(const TempFolder& folder) {
    sample::RawImageBuilder builder;
    builder.AddFile("\\BIN\\TEX_00.BIN", GoodTex());
    builder.AddFile("\\BIN\\TEX_01.BIN", Pattern(3000, 2));
    const std::string path = folder.File("image.bin");
    EXPECT_TRUE(builder.WriteTo(path, 40));
    return path;
}

std::vector<std::string> CheckTex(const TempFolder& folder) {
    Bytes broken = GoodTex();
    broken[2] = 0x0E; // entry 0 loses its mark
    return {"check-tex", folder.Write("broken.tex", broken)};
}

std::vector<std::string> CheckImage(const TempFolder& folder) { return {"check-image", "1", SmallImage(folder)}; }

std::vector<std::string> Swap(const TempFolder& folder) {
    return {"swap", "--game", "1", "--image", SmallImage(folder), "--read", "0", "--overwrite", "1"};
}

std::vector<std::string> Compose(const TempFolder& folder) {
    return {"compose", "--from", folder.Write("source.tex", GoodTex()), "--out", folder.File("new.tex")};
}

// A patch that left the old codes of one sector: repair asks before it renews them.
std::vector<std::string> Repair(const TempFolder& folder) {
    sample::RawImageBuilder builder;
    builder.AddFile("\\BIN\\TEX_01.BIN", Pattern(3000, 2));
    Bytes image = builder.Build();
    image[disc::BlockOffset(builder.Find("\\BIN\\TEX_01.BIN")->extent) + 10] ^= 0xFF;
    return {"repair", folder.Write("image.bin", image)};
}

const AskingCommand Commands[] = {
    {"CheckTex", CheckTex, nullptr},
    {"CheckImage", CheckImage, nullptr},
    {"Swap", Swap, nullptr},
    {"Compose", Compose, "new.tex"},
    {"Repair", Repair, nullptr},
};

struct Flag {
    const char* name;
    const char* text;
    bool yes;
};
const Flag Flags[] = {{"y", "-y", true}, {"yes", "--yes", true}, {"n", "-n", false}, {"no", "--no", false}};

void PrintTo(const AskingCommand& command, std::ostream* out) { *out << command.name; }
void PrintTo(const Flag& flag, std::ostream* out) { *out << flag.text; }

class AnswerFlags : public ::testing::TestWithParam<std::tuple<AskingCommand, Flag>> {};

TEST_P(AnswerFlags, AnswerEveryQuestionOfTheCommand) {
    const auto& [command, flag] = GetParam();
    TempFolder folder;
    std::vector<std::string> arguments = command.arrange(folder);
    arguments.push_back(flag.text);

    const ChildResult run = RunChild(KITLOOM_CLI_PATH, arguments, std::chrono::seconds(60));
    ASSERT_TRUE(run.started);
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.exitCode, flag.yes ? 0 : 1) << run.out << run.err;
    EXPECT_NE(run.err.find(flag.yes ? "> yes" : "> no"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find(flag.yes ? "> no" : "> yes"), std::string::npos) << run.err;
    if (command.madeOnYes != nullptr) {
        EXPECT_EQ(!ReadBytes(folder.File(command.madeOnYes)).empty(), flag.yes);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, AnswerFlags,
                         ::testing::Combine(::testing::ValuesIn(Commands), ::testing::ValuesIn(Flags)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace kitloom::testing
