#pragma once
// kitloom-cli copied into a folder of its own whose name is no ASCII, a sample image, and
// a user's temporary folder of the test's choosing: where a swap keeps its work file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/disc_catalogue.h"
#include "platform/file.h"
#include "sample/sample_image.h"
#include "support/shown_catalogue.h"
#include "support/child_process.h"
#include "support/scripted_prompts.h"
#include "support/system_quirks.h"
#include "support/temp_folder.h"

namespace kitloom::testing {

class SwapWorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::CreateFolder(home));
        const std::filesystem::path original(KITLOOM_CLI_PATH);
        programName = platform::PathToUtf8(original.filename());
        std::filesystem::copy_file(original, home / original.filename());
        program = platform::PathToUtf8(home / original.filename());
        image = folder.File("WE2000.BIN");
        const ChildResult made = RunChild(program, {"make-sample-image", "--game", "1", image}, std::chrono::seconds(60));
        ASSERT_TRUE(made.exited && made.exitCode == 0) << made.err;
    }

    // Gamba Osaka's shirt (TEX_11) over Kashima Antlers' (TEX_00), with `userTemp` as the
    // user's temporary folder.
    ChildResult Swap() {
        const UserTempFolderOverride temp(userTemp);
        const ChildResult run = RunChild(
            program, {"swap", "--game", "1", "--image", image, "--read", "11", "--overwrite", "0", "--yes"},
            std::chrono::seconds(60));
        EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
        return run;
    }

    // Whether Kashima Antlers' file on the disc is now Gamba Osaka's.
    bool Swapped() {
        ScriptedPrompts prompts;
        testing::ShownCatalogue catalogue(prompts);
        const std::string out = folder.File("out.bin");
        return catalogue.Open(image) && catalogue.ExtractFile("\\BIN\\TEX_00.BIN", out) &&
               ReadBytes(out) == sample::MakeSampleTex(11);
    }

    static std::vector<std::string> Names(const std::filesystem::path& at) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(at))
            names.push_back(platform::PathToUtf8(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    std::filesystem::path home = folder.Path() / platform::PathFromUtf8("\xC3\x89quipe \xC3\xB1"); // "Équipe ñ"
    std::filesystem::path work = home / "Temp";
    std::filesystem::path userTemp = folder.Path() / "user-temp";
    std::string programName;
    std::string program;
    std::string image;
};

} // namespace kitloom::testing
