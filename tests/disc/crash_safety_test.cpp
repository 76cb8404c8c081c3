// Crash safety on real files: a kill or an input/output error at any step of an insertion
// or a repair, a journal left behind, and another Kitloom process holding the image. A full disk is
// tested where a process can make one (crash_safety_posix_test.cpp).
#include "crash_safety_fixture.h"

#include "disc/file_image_store.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "health/repair_image.h"
#include "messages/error.h"
#include "step_fault_store.h"
#include "support/shown_catalogue.h"

namespace kitloom::disc {
namespace {

// The two changes Kitloom makes to an image, both through the journal: an insertion, and a
// repair of three sectors a patch left with their old codes (two of \BIN\TEX_00.BIN and
// one of \BIN's records).
enum class Change { Insertion, Repair };

class ChangeCrashSafety : public CrashSafety, public ::testing::WithParamInterface<Change> {
protected:
    void SetUp() override {
        CrashSafety::SetUp();
        if (GetParam() != Change::Repair) return;
        sample::RawImageBuilder disc = testing::SmallDisc();
        ASSERT_EQ(disc.Build(), before);
        const std::uint32_t tex = disc.Find("\\BIN\\TEX_00.BIN")->extent, bin = disc.Find("\\BIN")->extent;
        for (const std::uint32_t sector : {tex, tex + 1, bin}) before[SectorOffset(sector) + Sector::UserDataOffset + 2040] ^= 0x3C;
        expected = before;
        testing::RegenerateAllCodes(expected);
        ASSERT_EQ(testing::SectorsFailingCodes(before).size(), 3u);
    }

    std::vector<std::string> ChildArguments(int step) const {
        if (GetParam() == Change::Repair) return {"repair", path, std::to_string(step)};
        return {"insert", path, key, source, std::to_string(step)};
    }

    // The change in this process through `store`; true when it went through.
    bool Run(ImageStore& store, ScriptedPrompts& prompts) {
        if (GetParam() == Change::Repair) {
            prompts.Answering(messages::Answer::Yes);
            auto plan = health::PlanRepair(store, {});
            if (!plan) {
                messages::Show(prompts, plan.error());
                return false;
            }
            for (const messages::Message& notice : plan->Result().found.notices) messages::Show(prompts, notice);
            const auto question = plan->Question();
            const health::RepairResult result = plan->Finish(question && messages::Ask(prompts, *question));
            if (result.why) messages::Show(prompts, *result.why);
            return result.outcome == health::RepairOutcome::Repaired;
        }
        testing::ShownCatalogue catalogue(prompts);
        EXPECT_TRUE(catalogue.Open(store));
        if (catalogue.InsertFile(key, source)) return true;
        EXPECT_EQ(catalogue.FindEntry(key)->record.dataLengthLE, 5000u);
        return false;
    }
};

// What the user was told, questions left out.
std::vector<std::string> Told(const ScriptedPrompts& prompts) {
    std::vector<std::string> told;
    for (const auto& shown : prompts.shown)
        if (shown.buttons == messages::Buttons::Ok) told.push_back(shown.text);
    return told;
}

TEST_P(ChangeCrashSafety, AKillAtAnyStepLeavesTheOldImageOrTheNewOne) {
    int step = 1;
    int rolledBack = 0, completed = 0;
    for (; step < 100; ++step) {
        WriteBytes(path, before);
        fs::remove(JournalPath(path));
        const ChildResult run = RunInsertChild(ChildArguments(step));
        ASSERT_TRUE(run.started && !run.timedOut) << "step " << step;
        if (run.exited) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            break;  // the change has fewer steps than this
        }
        ASSERT_TRUE(testing::WasKilled(run)) << "step " << step << ", signal " << run.signal;

        ScriptedPrompts prompts;
        testing::ShownCatalogue catalogue(prompts);
        ASSERT_TRUE(catalogue.Open(path)) << "step " << step;
        const Bytes now = ReadBytes(path);
        EXPECT_FALSE(fs::exists(JournalPath(path))) << "step " << step;
        if (now == before) {
            // Said once when bytes had to be put back; nothing to say when the journal was unfinished.
            EXPECT_LE(prompts.shown.size(), 1u);
            if (!prompts.shown.empty()) {
                EXPECT_EQ(prompts.shown[0].text, UndoneText + path);
                ++rolledBack;
            }
        } else {
            EXPECT_EQ(now, expected) << "a mix of old and new after a kill at step " << step;
            EXPECT_TRUE(prompts.shown.empty());
            ++completed;
        }
    }
    EXPECT_LT(step, 100);
    EXPECT_GT(rolledBack, 0);   // kills while the image was being written
    EXPECT_GT(completed, 0);    // kills after the journal was removed
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_P(ChangeCrashSafety, AnIoErrorAtAnyStepLeavesTheImageAsItWas) {
    int failAt = 1;
    for (; failAt < 100; ++failAt) {
        WriteBytes(path, before);
        FileImageStore files(path);
        testing::StepFaultStore failing(files, [failAt](int step) { return step != failAt; });
        ScriptedPrompts prompts;
        const bool changed = Run(failing, prompts);
        EXPECT_FALSE(fs::exists(JournalPath(path))) << "step " << failAt;
        if (changed) {
            // Only the last step (making the journal's removal durable) cannot undo the change.
            EXPECT_EQ(ReadBytes(path), expected);
            break;
        }
        EXPECT_EQ(ReadBytes(path), before) << "step " << failAt;
        const std::vector<std::string> told = Told(prompts);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("Error writing " + path + "\n", 0), 0u) << told[0];
    }
    EXPECT_GT(failAt, 5);
    EXPECT_LT(failAt, 100);
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeCrashSafety, ::testing::Values(Change::Insertion, Change::Repair),
                         [](const auto& info) { return std::string(info.param == Change::Repair ? "Repair" : "Insertion"); });

TEST_F(CrashSafety, AnUnfinishedJournalIsRemovedSilently) {
    Bytes garbage(3000, 0xAB);
    std::copy_n("KITLOOM-JOURNAL1", 16, garbage.begin());
    WriteBytes(JournalPath(path), garbage);
    ScriptedPrompts prompts;
    EXPECT_EQ(testing::ShownRecovery(prompts, RecoverInterruptedChange(path)), RecoveryOutcome::DiscardedIncomplete);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(fs::exists(JournalPath(path)));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(CrashSafety, AJournalOfAnotherImageSizeIsLeftAloneAndBlocksWriting) {
    const ChildResult run = RunInsertChild({"insert", path, key, source, FirstImageWriteStep});
    ASSERT_TRUE(testing::WasKilled(run)) << "signal " << run.signal << "\n" << run.err;
    ASSERT_TRUE(fs::exists(JournalPath(path)));
    const Bytes journal = ReadBytes(JournalPath(path));
    Bytes grown = before;
    grown.resize(grown.size() + Sector::RawSize, 0);
    WriteBytes(path, grown);

    ScriptedPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    ASSERT_TRUE(catalogue.Open(path));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "A journal of an interrupted change lies beside this image, but it belongs to another image or another "
              "size of this one. It was left alone, and this image will not be changed while it is there. If no "
              "Kitloom is running on this image and you did not just copy it from elsewhere, the journal can be "
              "removed:\n" +
                  JournalPath(path));
    EXPECT_FALSE(catalogue.InsertFile(key, source));
    // Said once for the whole use of the catalogue, however often it looks again.
    EXPECT_TRUE(catalogue.ExtractFile(key, folder.File("out.tex")));
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(ReadBytes(path), grown);
    EXPECT_EQ(ReadBytes(JournalPath(path)), journal);
}

TEST_F(CrashSafety, OpeningWhileAnotherProcessWritesIsRefused) {
    LockHoldingProcess other(path, folder.File("locked"));
    ASSERT_TRUE(other.Holding());

    ScriptedPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    EXPECT_FALSE(catalogue.Open(path));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{InUseText + path});
    other.Release();
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(CrashSafety, AnInsertionIsRefusedWhileAnotherProcessWrites) {
    ScriptedPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    ASSERT_TRUE(catalogue.Open(path));

    LockHoldingProcess other(path, folder.File("locked"));
    ASSERT_TRUE(other.Holding());
    EXPECT_FALSE(catalogue.InsertFile(key, source));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{InUseText + path});
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(fs::exists(JournalPath(path)));

    other.Release();
    // With the other process gone the insertion goes through.
    EXPECT_TRUE(catalogue.InsertFile(key, source));
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(CrashSafety, AJournalIsNotRolledBackUnderAWriterThatIsStillAlive) {
    // A complete journal, as a running insertion has it between its journal and its image steps.
    const ChildResult run = RunInsertChild({"insert", path, key, source, FirstImageWriteStep});
    ASSERT_TRUE(testing::WasKilled(run)) << "signal " << run.signal << "\n" << run.err;
    const Bytes journal = ReadBytes(JournalPath(path));
    LockHoldingProcess writer(path, folder.File("locked"));
    ASSERT_TRUE(writer.Holding());

    ScriptedPrompts prompts;
    EXPECT_EQ(testing::ShownRecovery(prompts, RecoverInterruptedChange(path)), RecoveryOutcome::InUse);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{InUseText + path});
    EXPECT_EQ(ReadBytes(JournalPath(path)), journal);

    writer.Release();
    // Once the writer is gone, the next open rolls the change back.
    ScriptedPrompts later;
    EXPECT_EQ(testing::ShownRecovery(later, RecoverInterruptedChange(path)), RecoveryOutcome::RolledBack);
    EXPECT_EQ(ReadBytes(path), before);
}

} // namespace
} // namespace kitloom::disc
