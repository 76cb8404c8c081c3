#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sample/sample_image.h"
#include "disc/disc_catalogue.h"
#include "sample/image_builder.h"
#include "platform/file.h"
#include "platform/program_folder.h"
#include "swap/swap_command.h"
#include "support/shown_catalogue.h"
#include "support/read_only_file.h"
#include "support/scripted_prompts.h"
#include "support/system_quirks.h"
#include "support/temp_folder.h"

namespace kitloom::swap {
namespace {

namespace fs = std::filesystem;
using messages::Answer;
using messages::Buttons;
using messages::Icon;
using testing::ReadBytes;
using testing::ScriptedPrompts;
using testing::WriteBytes;

constexpr const char* ExtractFailed =
    "Error extracting a file inside the imagefile.\nProbably imagefile has the filesystem corrupted.";
constexpr const char* InsertFailed =
    "Error inserting a file inside the imagefile.\nProbably imagefile has the filesystem corrupted.";

// A tiny disc: SYSTEM.CNF and \BIN with three team files of different sizes. The team
// list names a fourth team whose file the disc lacks, so its extraction fails.
class SwapCommand : public ::testing::Test {
protected:
    void SetUp() override {
        image = folder.File("GAME.BIN");
        workFolder = folder.File("Temp");
        sample::RawImageBuilder builder;
        builder.AddFile("\\SYSTEM.CNF", {'B', 'O', 'O', 'T'});
        for (unsigned i = 0; i < 3; ++i) builder.AddFile("\\BIN\\" + games::TexFileName(i), Tex(i));
        ASSERT_TRUE(builder.WriteTo(image, 64));
        teams = {{"TEX_00.BIN", "Alpha"}, {"TEX_01.BIN", "Bravo"}, {"TEX_02.BIN", "Charlie"}, {"TEX_03.BIN", "Delta"}};
        original = ReadBytes(image);
    }

    static std::vector<std::uint8_t> Tex(unsigned team) { return sample::MakeSampleTex(team * 7 + 1); }

    // Team `from`'s shirt over team `to`'s.
    Swap Request(std::size_t from, std::size_t to) const {
        Swap swap;
        swap.game = 1; // "Winning Eleven 2000 J-League"
        swap.imagePath = image;
        swap.source = teams[from];
        swap.target = teams[to];
        swap.workFolder = workFolder;
        return swap;
    }

    // A custom file of Tex(9)'s bytes over team `to`'s shirt.
    Swap CustomRequest(const std::string& fileName, std::size_t to) const {
        Swap swap = Request(0, to);
        swap.source = CustomFile{folder.Write(fileName, Tex(9))};
        return swap;
    }

    static const std::string& CustomPath(const Swap& swap) { return std::get<CustomFile>(swap.source).path; }

    std::vector<std::uint8_t> FileOnDisc(const std::string& name) {
        ScriptedPrompts quiet;
        testing::ShownCatalogue catalogue(quiet);
        EXPECT_TRUE(catalogue.Open(image));
        const std::string out = folder.File("check.out");
        EXPECT_TRUE(catalogue.ExtractFile("\\BIN\\" + name, out));
        auto bytes = ReadBytes(out);
        fs::remove(out);
        return bytes;
    }

    // Runs the command as Proceed and kitloom-cli run it, answering its question with
    // `answer`: the summary, the question, the swap, everything it says shown in order.
    bool Run(const Swap& swap, std::optional<Answer> answer = Answer::Yes) {
        if (answer) prompts.Answering(*answer);
        const auto summary = SwapSummary(swap);
        if (!summary) {
            messages::Show(prompts, summary.error());
            return false;
        }
        names = NamesOf(swap);
        if (!messages::Confirm(prompts, *summary)) return false;
        const auto done = RunSwap(swap);
        if (!done) {
            messages::Show(prompts, done.error());
            return false;
        }
        for (const messages::Message& message : *done) messages::Show(prompts, message);
        return true;
    }

    testing::TempFolder folder;
    ScriptedPrompts prompts;
    SwapNames names;
    std::string image;
    std::string workFolder;
    games::TeamList teams;
    std::vector<std::uint8_t> original;
    std::unique_ptr<testing::ReadOnlyFile> readOnly;
};

TEST_F(SwapCommand, TeamSourceShowsTheSummaryAndCopiesTheFileThroughTheWorkFolder) {
    ASSERT_TRUE(Run(Request(1, 2)));

    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, "Game name : Winning Eleven 2000 J-League\nImagefile name : " + image +
                                         "\nTeam to insert : Bravo\nTEX file name to insert : TEX_01.BIN\nTeam shirt "
                                         "to overwrite : Charlie\nTEX file name to overwrite : TEX_02.BIN\n\nProceed "
                                         "with command?");
    EXPECT_EQ(prompts.shown[0].caption, "");
    EXPECT_EQ(prompts.shown[0].icon, Icon::Information);
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(prompts.shown[1].text, "\nEditing successful!\n\n");
    EXPECT_EQ(prompts.shown[1].caption, "Operation succesfully completed!");
    EXPECT_EQ(prompts.shown[1].icon, Icon::Information);

    EXPECT_EQ(names.insertTexName, "TEX_01.BIN");
    EXPECT_EQ(names.overwriteTexName, "TEX_02.BIN");
    EXPECT_FALSE(names.customChosen);
    EXPECT_EQ(FileOnDisc("TEX_02.BIN"), Tex(1));
    EXPECT_EQ(FileOnDisc("TEX_01.BIN"), Tex(1));
    EXPECT_FALSE(fs::exists(workFolder));
}

TEST_F(SwapCommand, CustomSourceIsWrittenAndKept) {
    const Swap request = CustomRequest("MY SHIRT.BIN", 0);
    const std::string custom = CustomPath(request);
    ASSERT_TRUE(Run(request));

    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_NE(prompts.shown[0].text.find("\nTeam to insert : Custom\nTEX file name to insert : " + custom + "\n"),
              std::string::npos);
    EXPECT_TRUE(names.customChosen);
    EXPECT_EQ(names.insertTexName, custom);
    EXPECT_EQ(FileOnDisc("TEX_00.BIN"), Tex(9));
    EXPECT_EQ(ReadBytes(custom), Tex(9));
    EXPECT_FALSE(fs::exists(workFolder));
}

TEST_F(SwapCommand, SameTeamInBothListsLeavesTheImageAsItWas) {
    ASSERT_TRUE(Run(Request(1, 1)));
    // Same bytes, same size: not even the directory record is rewritten.
    EXPECT_EQ(ReadBytes(image), original);
}

TEST_F(SwapCommand, AnsweringNoTouchesNothing) {
    EXPECT_FALSE(Run(Request(0, 2), Answer::No));
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(ReadBytes(image), original);
    EXPECT_FALSE(fs::exists(workFolder));
}

// A team whose file is no bare file name (it would become part of a disc key and of a
// path in the work folder) is treated like no selection at all.
TEST_F(SwapCommand, ATeamWithoutABareFileNameIsRefusedWithOneMessage) {
    for (const char* file : {"", ".", "..", "../TEX_00.BIN", "SUB\\TEX_00.BIN"}) {
        ScriptedPrompts local;
        Swap swap = Request(1, 0);
        swap.target.texFileName = file;
        const auto summary = SwapSummary(swap);
        ASSERT_FALSE(summary) << file;
        EXPECT_EQ(summary.error().Id(), messages::StringId::SelectionInvalid);
        swap = Request(1, 0);
        swap.source = games::TeamEntry{file, "Nobody"};
        EXPECT_FALSE(SwapSummary(swap)) << file;
    }
    EXPECT_EQ(ReadBytes(image), original);
}

TEST_F(SwapCommand, FailedExtractionWritesNothingEvenOverAStaleWorkFile) {
    // An earlier run left a work file of the name this swap would use, with valid TEX bytes.
    fs::create_directory(workFolder);
    WriteBytes(workFolder + "/TEX_03.BIN", Tex(5));
    EXPECT_FALSE(Run(Request(3, 0))); // Delta's file is not on the disc

    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].text, ExtractFailed);
    EXPECT_EQ(prompts.shown[1].icon, Icon::Error);
    EXPECT_EQ(ReadBytes(image), original);
    EXPECT_FALSE(fs::exists(workFolder + "/TEX_03.BIN"));
    EXPECT_FALSE(fs::exists(workFolder));
}

// The shared work folder holds, under the work file's name, a file the user chose: the
// image itself, or a custom TEX file. The swap refuses before anything is written or
// removed, naming both paths.
struct ClashCase {
    const char* name;
    bool image; // the image lies there; else the custom file does
};
class WorkFileClash : public SwapCommand, public ::testing::WithParamInterface<ClashCase> {};

TEST_P(WorkFileClash, IsRefusedAndBothFilesStay) {
    fs::create_directory(workFolder);
    const std::string workFile = workFolder + "/TEX_01.BIN";
    Swap request = Request(1, 2);
    std::string custom;
    if (GetParam().image) {
        fs::rename(image, workFile);
        request.imagePath = workFile;
    } else {
        // The custom file is one the user chose, while a team is read: it lies in the work
        // folder under the read team's file name.
        custom = folder.Write("Temp/TEX_01.BIN", Tex(9));
        request.keep.push_back(custom);
    }
    const std::vector<std::uint8_t> kept = ReadBytes(workFile);
    EXPECT_FALSE(Run(request));
    ASSERT_EQ(prompts.shown.size(), 2u);
    const std::string chosen = GetParam().image ? request.imagePath : custom;
    EXPECT_NE(prompts.shown[1].text.find(" is the same file as " + chosen), std::string::npos) << prompts.shown[1].text;
    EXPECT_NE(prompts.shown[1].text.find("TEX_01.BIN is the same"), std::string::npos) << prompts.shown[1].text;
    EXPECT_EQ(ReadBytes(workFile), kept);
    if (!GetParam().image) {
        EXPECT_EQ(ReadBytes(image), original);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(workFolder), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, WorkFileClash, ::testing::Values(ClashCase{"Image", true}, ClashCase{"CustomFile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A source larger than the room of the file it would replace is refused before the image
// is touched. The refusal names what the user chose (the team's file on the disc, or the
// custom file), never the work file, and no warning about a damaged file system follows:
// the image is sound and unchanged.
struct OversizeCase {
    const char* name;
    bool custom;
};
class SwapOversize : public SwapCommand, public ::testing::WithParamInterface<OversizeCase> {};

TEST_P(SwapOversize, IsRefusedAloneAndNamesWhatTheUserChose) {
    sample::RawImageBuilder builder;
    builder.AddFile("\\SYSTEM.CNF", {'B', 'O', 'O', 'T'});
    builder.AddFile("\\BIN\\TEX_00.BIN", Tex(0));                           // three blocks
    builder.AddFile("\\BIN\\TEX_01.BIN", std::vector<std::uint8_t>(100, 7)); // one block
    ASSERT_TRUE(builder.WriteTo(image, 64));
    original = ReadBytes(image);
    const Swap request = GetParam().custom ? CustomRequest("big.tex", 1) : Request(0, 1);

    EXPECT_FALSE(Run(request));

    const auto texts = prompts.Texts();
    ASSERT_EQ(texts.size(), 2u) << texts.back();
    const std::string chosen = GetParam().custom ? CustomPath(request) : "\\BIN\\TEX_00.BIN";
    EXPECT_EQ(texts[1].rfind("The file " + chosen + " (", 0), 0u) << texts[1];
    EXPECT_NE(texts[1].find("is larger than the room of \\BIN\\TEX_01.BIN"), std::string::npos) << texts[1];
    // The work folder by its path: on Windows the user's own temporary folder is called
    // Temp too, and the custom file lies in it here.
    EXPECT_EQ(texts[1].find(workFolder), std::string::npos) << texts[1];
    EXPECT_EQ(ReadBytes(image), original);
    EXPECT_FALSE(fs::exists(workFolder));
}

INSTANTIATE_TEST_SUITE_P(Sources, SwapOversize,
                         ::testing::Values(OversizeCase{"Team", false}, OversizeCase{"Custom", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwapCommand, ImageWithoutSignatureIsReportedAndLeftAlone) {
    std::vector<std::uint8_t> broken = original;
    broken[15] = 1; // mode 1 in the first sector's header
    WriteBytes(image, broken);
    EXPECT_FALSE(Run(Request(0, 1)));
    const auto texts = prompts.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.back(), ExtractFailed);
    EXPECT_EQ(ReadBytes(image), broken);
}

// The work folder a swap uses by default: nothing is left beside the program, where an
// installed program may not write (Linux and macOS use a private folder for each swap;
// Windows keeps "Temp" there only while a swap runs).
TEST_F(SwapCommand, DefaultWorkFolderLeavesNothingBesideTheProgram) {
    Swap request = Request(1, 2);
    request.workFolder = DefaultWorkFolder();
    ASSERT_TRUE(Run(request));
    EXPECT_EQ(FileOnDisc("TEX_02.BIN"), Tex(1));
    EXPECT_FALSE(platform::FileExists(platform::ProgramFolder() / "Temp"));
}

TEST_F(SwapCommand, WorkFolderHoldingOtherFilesIsUsedAndKept) {
    fs::create_directory(workFolder);
    WriteBytes(workFolder + "/notes.txt", {'k', 'e', 'e', 'p'});
    ASSERT_TRUE(Run(Request(2, 0)));
    EXPECT_EQ(FileOnDisc("TEX_00.BIN"), Tex(2));
    EXPECT_EQ(ReadBytes(workFolder + "/notes.txt"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(fs::exists(workFolder + "/TEX_02.BIN"));
}

TEST_F(SwapCommand, WorkFileOfASwapRunningElsewhereIsLeftAlone) {
    // Another Kitloom is in the middle of a swap: it holds the work folder and its work file.
    // The lock is taken through an open of its own, which a second open in the same
    // process conflicts with just as one in another process does.
    fs::create_directory(workFolder);
    const std::string theirs = workFolder + "/TEX_00.BIN";
    WriteBytes(theirs, Tex(2));
    auto theirLock = platform::FolderLock::TryAcquire(platform::PathFromUtf8(workFolder));
    ASSERT_TRUE(theirLock);

    const bool swapped = Run(Request(0, 1));
    theirLock.reset();

    EXPECT_TRUE(swapped);
    EXPECT_EQ(FileOnDisc("TEX_01.BIN"), Tex(0));
    EXPECT_EQ(ReadBytes(theirs), Tex(2));
}

TEST_F(SwapCommand, ReadOnlyImageIsReportedAndUnchanged) {
    readOnly = std::make_unique<testing::ReadOnlyFile>(image);
    if (!readOnly->Active()) GTEST_SKIP() << readOnly->WhyNot();
    EXPECT_FALSE(Run(Request(0, 1)));
    const auto texts = prompts.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.back(), InsertFailed);
    for (const auto& text : texts) EXPECT_EQ(text.find("Editing successful!"), std::string::npos);
    EXPECT_EQ(ReadBytes(image), original);
    EXPECT_FALSE(fs::exists(workFolder));
}

// A program in a system folder can't make "Temp" beside itself. Here the folder's parent
// is a plain file, which stops root as well; and a plain file called Temp is never touched.
struct UnusableFolderCase {
    const char* name;
    const char* workFolder; // relative to the test folder
};
class UnusableWorkFolder : public SwapCommand, public ::testing::WithParamInterface<UnusableFolderCase> {};

TEST_P(UnusableWorkFolder, SwapRunsInAPrivateFolderThatIsRemovedAfterwards) {
    WriteBytes(folder.File("program"), {'E', 'L', 'F'});
    WriteBytes(folder.File("Temp"), {'m', 'i', 'n', 'e'});
    const fs::path privateTemp = folder.Path() / "tmp";
    fs::create_directory(privateTemp);
    Swap request = Request(0, 2);
    request.workFolder = folder.File(GetParam().workFolder);
    bool swapped = false;
    {
        const testing::UserTempFolderOverride temp(privateTemp);
        swapped = Run(request);
    }

    EXPECT_TRUE(swapped);
    EXPECT_EQ(FileOnDisc("TEX_02.BIN"), Tex(0));
    EXPECT_TRUE(fs::is_empty(privateTemp));
    EXPECT_EQ(ReadBytes(folder.File("Temp")), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(ReadBytes(folder.File("program")), (std::vector<std::uint8_t>{'E', 'L', 'F'}));
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableWorkFolder,
                         ::testing::Values(UnusableFolderCase{"parent_is_a_file", "program/Temp"},
                                           UnusableFolderCase{"folder_is_a_file", "Temp"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwapCommand, CustomSwapThenTeamSwapUsesTheTeamAsTheSummarySays) {
    Swap request = CustomRequest("custom.bin", 0);
    ASSERT_TRUE(Run(request));
    request.source = teams[2];
    request.target = teams[1];
    ASSERT_TRUE(Run(request));
    EXPECT_FALSE(names.customChosen);
    EXPECT_EQ(FileOnDisc("TEX_01.BIN"), Tex(2));
    EXPECT_EQ(FileOnDisc("TEX_00.BIN"), Tex(9));
}

} // namespace
} // namespace kitloom::swap
