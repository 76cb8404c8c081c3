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

    SwapRequest Request(int readSelection, int overwriteSelection) const {
        SwapRequest request;
        request.gameName = "Winning Eleven 2000 J-League";
        request.imagePath = image;
        request.imageAccepted = true;
        request.readSelection = readSelection;
        request.overwriteSelection = overwriteSelection;
        request.teams = &teams;
        request.workFolder = workFolder;
        return request;
    }

    // "Custom" in the read list, with a custom file of Tex(9)'s bytes.
    SwapRequest CustomRequest(const std::string& fileName, int overwriteSelection) const {
        SwapRequest request = Request(0, overwriteSelection);
        request.customTexPath = folder.Write(fileName, Tex(9));
        return request;
    }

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

    // Runs the command as Proceed would, answering its question with `answer`.
    bool Run(const SwapRequest& request, std::optional<Answer> answer = Answer::Yes) {
        if (answer) prompts.Answering(*answer);
        return RunSwapCommand(request, names, prompts);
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
    ASSERT_TRUE(Run(Request(2, 2)));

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
    const SwapRequest request = CustomRequest("MY SHIRT.BIN", 0);
    const std::string custom = request.customTexPath;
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
    ASSERT_TRUE(Run(Request(2, 1)));
    // Same bytes, same size: not even the directory record is rewritten.
    EXPECT_EQ(ReadBytes(image), original);
}

TEST_F(SwapCommand, AnsweringNoTouchesNothing) {
    EXPECT_FALSE(Run(Request(1, 2), Answer::No));
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(ReadBytes(image), original);
    EXPECT_FALSE(fs::exists(workFolder));
}

struct InvalidCase {
    const char* name;
    bool imageAccepted;
    int readSelection;
    int overwriteSelection;
    const char* text;
    const char* caption;
};
class InvalidChoices : public SwapCommand, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidChoices, EndTheCommandWithOneMessage) {
    const InvalidCase& c = GetParam();
    SwapRequest request = Request(c.readSelection, c.overwriteSelection);
    request.imageAccepted = c.imageAccepted;
    EXPECT_FALSE(Run(request, std::nullopt));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, c.text);
    EXPECT_EQ(prompts.shown[0].caption, c.caption);
    EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
    EXPECT_EQ(ReadBytes(image), original);
    EXPECT_FALSE(fs::exists(workFolder));
}

constexpr const char* SelectionInvalid = "Error reading combo menu.\nSelected position invalid.";
INSTANTIATE_TEST_SUITE_P(
    Choices, InvalidChoices,
    ::testing::Values(
        // The image message wins over the custom one.
        InvalidCase{"no_image_custom_missing", false, 0, 1, "Invalid Params!\n\nImageFile missing or incorrect!",
                    "Warning, error!"},
        InvalidCase{"no_image", false, 2, 1, "Invalid Params!\n\nImageFile missing or incorrect!", "Warning, error!"},
        InvalidCase{"custom_missing", true, 0, 1, "Invalid Params!\n\nCustom file not specified!", "Warning, error!"},
        InvalidCase{"no_read_selection", true, -1, 1, SelectionInvalid, ""},
        InvalidCase{"no_overwrite_selection", true, 1, -1, SelectionInvalid, ""},
        InvalidCase{"read_past_the_list", true, 5, 1, SelectionInvalid, ""},
        InvalidCase{"overwrite_past_the_list", true, 1, 4, SelectionInvalid, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SwapCommand, FailedExtractionWritesNothingEvenOverAStaleWorkFile) {
    // An earlier run left a work file of the name this swap would use, with valid TEX bytes.
    fs::create_directory(workFolder);
    WriteBytes(workFolder + "/TEX_03.BIN", Tex(5));
    EXPECT_FALSE(Run(Request(4, 0))); // Delta's file is not on the disc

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
    SwapRequest request = Request(2, 2);
    if (GetParam().image) {
        fs::rename(image, workFile);
        request.imagePath = workFile;
    } else {
        request.customTexPath = folder.Write("Temp/TEX_01.BIN", Tex(9));
    }
    const std::vector<std::uint8_t> kept = ReadBytes(workFile);
    EXPECT_FALSE(Run(request));
    ASSERT_EQ(prompts.shown.size(), 2u);
    const std::string chosen = GetParam().image ? request.imagePath : request.customTexPath;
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
    const SwapRequest request = GetParam().custom ? CustomRequest("big.tex", 1) : Request(1, 1);

    EXPECT_FALSE(Run(request));

    const auto texts = prompts.Texts();
    ASSERT_EQ(texts.size(), 2u) << texts.back();
    const std::string chosen = GetParam().custom ? request.customTexPath : "\\BIN\\TEX_00.BIN";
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
    EXPECT_FALSE(Run(Request(1, 1)));
    const auto texts = prompts.Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.back(), ExtractFailed);
    EXPECT_EQ(ReadBytes(image), broken);
}

// The work folder a swap uses by default: nothing is left beside the program, where an
// installed program may not write (Linux and macOS use a private folder for each swap;
// Windows keeps "Temp" there only while a swap runs).
TEST_F(SwapCommand, DefaultWorkFolderLeavesNothingBesideTheProgram) {
    SwapRequest request = Request(2, 2);
    request.workFolder = DefaultWorkFolder();
    ASSERT_TRUE(Run(request));
    EXPECT_EQ(FileOnDisc("TEX_02.BIN"), Tex(1));
    EXPECT_FALSE(platform::FileExists(platform::ProgramFolder() / "Temp"));
}

TEST_F(SwapCommand, WorkFolderHoldingOtherFilesIsUsedAndKept) {
    fs::create_directory(workFolder);
    WriteBytes(workFolder + "/notes.txt", {'k', 'e', 'e', 'p'});
    ASSERT_TRUE(Run(Request(3, 0)));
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

    const bool swapped = Run(Request(1, 1));
    theirLock.reset();

    EXPECT_TRUE(swapped);
    EXPECT_EQ(FileOnDisc("TEX_01.BIN"), Tex(0));
    EXPECT_EQ(ReadBytes(theirs), Tex(2));
}

TEST_F(SwapCommand, ReadOnlyImageIsReportedAndUnchanged) {
    readOnly = std::make_unique<testing::ReadOnlyFile>(image);
    if (!readOnly->Active()) GTEST_SKIP() << readOnly->WhyNot();
    EXPECT_FALSE(Run(Request(1, 1)));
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
    SwapRequest request = Request(1, 2);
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
    SwapRequest request = CustomRequest("custom.bin", 0);
    ASSERT_TRUE(Run(request));
    request.readSelection = 3;
    request.overwriteSelection = 1;
    ASSERT_TRUE(Run(request));
    EXPECT_FALSE(names.customChosen);
    EXPECT_EQ(FileOnDisc("TEX_01.BIN"), Tex(2));
    EXPECT_EQ(FileOnDisc("TEX_00.BIN"), Tex(9));
}

} // namespace
} // namespace kitloom::swap
