// Files Kitloom writes beside the image, extract's output and a composed TEX file, under a
// kill or an input/output error at every step of writing them: the file that was there
// stays exactly as it was until the new one is whole, and a failure leaves nothing else.
#include "crash_safety_fixture.h"

#include "composer/composer.h"
#include "support/shown_catalogue.h"
#include "support/tex_fixture.h"

namespace kitloom::disc {
namespace {

enum class Output { Extract, Compose };

class OutputCrashSafety : public CrashSafety, public ::testing::WithParamInterface<Output> {
protected:
    void SetUp() override {
        CrashSafety::SetUp();
        const auto lengths = testing::SmallTexBlockLengths;
        texSource = folder.Write("TEX_08.BIN", testing::MakeTexFile(testing::PatternBlocks(lengths, 1)));
        // What the output holds before: a TEX file too, so the composer replaces it unasked.
        old = testing::MakeTexFile(testing::PatternBlocks(lengths, 5));
        made = GetParam() == Output::Extract ? testing::Pattern(5000, 2) : ReadBytes(texSource);
    }

    std::vector<std::string> ChildArguments(int step) const {
        if (GetParam() == Output::Compose) return {"compose", out, texSource, std::to_string(step)};
        return {"extract", path, key, out, std::to_string(step)};
    }

    // The write in this process; true when it went through.
    bool Run(ScriptedPrompts& prompts) {
        if (GetParam() == Output::Compose) {
            composer::ComposerInputs inputs;
            inputs.newFilePath = out;
            inputs.newFileChosen = true;
            for (auto& slot : inputs.components) {
                slot.sourcePath = texSource;
                slot.valid = true;
            }
            prompts.Answering(messages::Answer::Yes);
            return composer::ComposeTexFile(inputs, prompts);
        }
        testing::ShownCatalogue catalogue(prompts);
        EXPECT_TRUE(catalogue.Open(path));
        return catalogue.ExtractFile(key, out);
    }

    // Every name in the folder but the image, its source and the output.
    std::vector<std::string> Strays() const {
        std::vector<std::string> strays;
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            const std::string name = platform::PathToUtf8(entry.path().filename());
            const bool known = name == "disc.bin" || name == "new.tex" || name == "TEX_08.BIN" || name == "out.tex";
            if (!known) strays.push_back(name);
        }
        return strays;
    }

    std::string out = folder.File("out.tex");
    std::string texSource;
    Bytes old, made;
};

TEST_P(OutputCrashSafety, AKillAtAnyStepLeavesTheOldFileOrTheNewOne) {
    int step = 1;
    for (; step < 100; ++step) {
        WriteBytes(out, old);
        const ChildResult run = RunInsertChild(ChildArguments(step));
        ASSERT_TRUE(run.started && !run.timedOut) << "step " << step;
        if (run.exited) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            break; // the write has fewer steps than this
        }
        ASSERT_TRUE(testing::WasKilled(run)) << "step " << step << ", signal " << run.signal;
        // Killed before the rename: the old file, whole. (A killed process cannot remove its
        // temporary file; it is hidden, beside the output, and harmless.)
        EXPECT_EQ(ReadBytes(out), old) << "step " << step;
        EXPECT_EQ(ReadBytes(path), before);
    }
    // Making the temporary file, one write, flushing, closing and renaming.
    EXPECT_EQ(step, 6);
    EXPECT_EQ(ReadBytes(out), made);
}

TEST_P(OutputCrashSafety, AnIoErrorAtAnyStepLeavesTheOldFileAndNothingElse) {
    int failAt = 1;
    for (; failAt < 100; ++failAt) {
        WriteBytes(out, old);
        platform::SetWriteStepHook([failAt](int step) { return step != failAt; });
        ScriptedPrompts prompts;
        const bool written = Run(prompts);
        platform::SetWriteStepHook({});
        EXPECT_EQ(Strays(), std::vector<std::string>{}) << "step " << failAt;
        EXPECT_EQ(ReadBytes(path), before);
        if (written) {
            EXPECT_EQ(ReadBytes(out), made);
            break;
        }
        EXPECT_EQ(ReadBytes(out), old) << "step " << failAt;
        const std::string told = prompts.shown.back().text;
        EXPECT_NE(told.find(out), std::string::npos) << told;
        EXPECT_NE(told.find(std::make_error_code(std::errc::io_error).message()), std::string::npos) << told;
    }
    EXPECT_EQ(failAt, 6);
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputCrashSafety, ::testing::Values(Output::Extract, Output::Compose),
                         [](const auto& info) { return info.param == Output::Extract ? "Extract" : "Compose"; });

// make-sample-image writes a new image over OUT: never over one another Kitloom holds,
// and over any other file only after a Yes.
class SampleImageOver : public CrashSafety {
protected:
    ChildResult Cli(const std::vector<std::string>& arguments) {
        ChildResult result = testing::RunChild(KITLOOM_CLI, arguments, ChildTimeout);
        if (!result.exited) result.exitCode = -1;
        return result;
    }
};

TEST_F(SampleImageOver, AnImageAnotherKitloomHoldsIsRefused) {
    LockHoldingProcess other(path, folder.File("locked"));
    ASSERT_TRUE(other.Holding());
    const ChildResult result = Cli({"make-sample-image", "--game", "1", path, "--yes"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(InUseText + path), std::string::npos) << result.err;
    other.Release();
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(SampleImageOver, AnExistingFileIsReplacedOnlyAfterYes) {
    const std::string question = path + " exists already (" + std::to_string(before.size()) + " bytes). Replace it?";
    for (const char* answer : {"--no", "--yes"}) {
        const ChildResult result = Cli({"make-sample-image", "--game", "1", path, answer});
        EXPECT_NE(result.err.find(question), std::string::npos) << result.err;
        if (std::string(answer) == "--no") {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(ReadBytes(path), before);
        } else {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(fs::file_size(path), 460683888u);
        }
    }
}

} // namespace
} // namespace kitloom::disc
