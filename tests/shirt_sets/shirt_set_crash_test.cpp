// Crash safety of a set applied in one change: a kill or an input/output error at any step
// of the change (or of writing its backup) leaves, after the next open, the old image or the
// new one, never a mix of teams.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/disc_catalogue.h"
#include "disc/file_image_store.h"
#include "disc/raw_image.h"
#include "platform/file.h"
#include "sample/image_builder.h"
#include "sample/sample_image.h"
#include "shirt_sets/shirt_set_image.h"
#include "step_fault_store.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kitloom::shirt_sets {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;
using testing::ReadBytes;
using testing::WriteBytes;

constexpr games::GameId JLeague = 1;

testing::ChildResult RunChild(const std::vector<std::string>& arguments) {
    return testing::RunChild(KITLOOM_SHIRT_SET_CHILD, arguments, std::chrono::seconds(120));
}

// A J-League disc of every team's file and a set that changes five teams in every way a
// file can change (smaller, larger into its room, the same size, fewer sectors' worth of
// records touched), plus one team it leaves as it is.
class ShirtSetCrash : public ::testing::Test {
protected:
    void SetUp() override {
        sample::RawImageBuilder builder;
        for (unsigned i = 0; i < games::TeamTableOf(JLeague).size(); ++i)
            builder.AddFile("\\BIN\\" + games::TexFileName(i), sample::MakeSampleTex(i));
        before = builder.Build();
        WriteBytes(image, before);
        fs::create_directory(fs::path(set));
        const auto changed = [&](unsigned team, long delta) {
            Bytes bytes = sample::MakeSampleTex(team + 400);
            bytes.resize(static_cast<std::size_t>(static_cast<long>(sample::MakeSampleTex(team).size()) + delta), 0x42);
            WriteBytes(set + "/" + games::TexFileName(team), bytes);
        };
        changed(0, -100);
        changed(1, 0);
        changed(17, 1);
        changed(30, -1);
        changed(40, 0);
        WriteBytes(set + "/" + games::TexFileName(5), sample::MakeSampleTex(5));

        // The new image, made once by a plain apply on a copy.
        const std::string copy = folder.File("copy.bin");
        WriteBytes(copy, before);
        auto plan = PlanApply(JLeague, copy, set);
        ASSERT_TRUE(plan.has_value()) << plan.error().Text();
        ASSERT_EQ(plan->ChangedCount(), 5u);
        ASSERT_TRUE(Apply(*plan, true, std::nullopt).has_value());
        expected = ReadBytes(copy);
        ASSERT_NE(expected, before);
    }

    // Opens the image as the next command would, which rolls back a change cut short.
    Bytes AfterNextOpen() const {
        disc::DiscCatalogue catalogue;
        EXPECT_TRUE(catalogue.Open(image).has_value());
        EXPECT_FALSE(fs::exists(disc::JournalPath(image)));
        return ReadBytes(image);
    }

    testing::TempFolder folder;
    std::string image = folder.File("J.BIN");
    std::string set = folder.File("set");
    Bytes before, expected;
};

TEST_F(ShirtSetCrash, AKillAtAnyStepOfTheChangeLeavesTheOldImageOrTheNewOne) {
    int step = 1, old = 0, changed = 0;
    for (; step < 400; ++step) {
        WriteBytes(image, before);
        fs::remove(disc::JournalPath(image));
        const testing::ChildResult run = RunChild({"apply", image, set, std::to_string(step)});
        ASSERT_TRUE(run.started && !run.timedOut) << "step " << step;
        if (run.exited) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            break; // the change has fewer steps than this
        }
        ASSERT_TRUE(testing::WasKilled(run)) << "step " << step << ", signal " << run.signal;
        const Bytes now = AfterNextOpen();
        if (now == before) {
            ++old;
        } else {
            EXPECT_EQ(now, expected) << "a mix of old and new teams after a kill at step " << step;
            ++changed;
        }
    }
    EXPECT_LT(step, 400);
    EXPECT_GT(old, 5) << "kills while the journal or the image was being written";
    EXPECT_GT(changed, 0) << "kills after the journal was removed";
    EXPECT_EQ(ReadBytes(image), expected);
}

TEST_F(ShirtSetCrash, AKillWhileTheBackupIsWrittenLeavesTheImageAsItWas) {
    const std::string backup = folder.File("backup");
    int step = 1;
    for (; step < 100; ++step) {
        WriteBytes(image, before);
        const testing::ChildResult run = RunChild({"backup", image, set, backup, std::to_string(step)});
        ASSERT_TRUE(run.started && !run.timedOut) << "step " << step;
        if (run.exited) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            break;
        }
        ASSERT_TRUE(testing::WasKilled(run)) << "step " << step;
        EXPECT_EQ(AfterNextOpen(), before) << "the image changed before its backup was whole, step " << step;
    }
    EXPECT_GT(step, 5 * 3) << "every file of the backup is written in steps";
    EXPECT_LT(step, 100);
    EXPECT_EQ(ReadBytes(image), expected);
    EXPECT_EQ(ReadBytes(backup + "/TEX_17.BIN"), sample::MakeSampleTex(17));
}

TEST_F(ShirtSetCrash, AnIoErrorAtAnyStepLeavesTheImageAsItWas) {
    int failAt = 1;
    for (; failAt < 400; ++failAt) {
        WriteBytes(image, before);
        auto plan = PlanApply(JLeague, image, set);
        ASSERT_TRUE(plan.has_value());
        disc::FileImageStore files(image);
        testing::StepFaultStore failing(files, [failAt](int step) { return step != failAt; });
        const auto done = Apply(*plan, true, std::nullopt, &failing);
        EXPECT_FALSE(fs::exists(disc::JournalPath(image))) << "step " << failAt;
        if (done) {
            // Only the last step (making the journal's removal durable) cannot undo the change.
            EXPECT_EQ(ReadBytes(image), expected);
            break;
        }
        EXPECT_FALSE(done.error().Text().empty());
        EXPECT_EQ(ReadBytes(image), before) << "step " << failAt << ": " << done.error().Text();
    }
    EXPECT_GT(failAt, 10);
    EXPECT_LT(failAt, 400);
}

} // namespace
} // namespace kitloom::shirt_sets

namespace kitloom::shirt_sets {
namespace {

// A change cut short while the image was being written is rolled back by the next plan, and
// the user reads that first, before what is wrong with the set.
TEST_F(ShirtSetCrash, TheRollBackOfAChangeCutShortIsToldBeforeTheSetsFaults) {
    int step = 1;
    for (; step < 400; ++step) {
        WriteBytes(image, before);
        fs::remove(disc::JournalPath(image));
        const testing::ChildResult run = RunChild({"apply", image, set, std::to_string(step)});
        ASSERT_TRUE(testing::WasKilled(run)) << "step " << step;
        if (ReadBytes(image) != before && fs::exists(disc::JournalPath(image))) break; // half written
    }
    ASSERT_LT(step, 400);
    const std::string bad = folder.File("bad set");
    fs::create_directory(bad);
    WriteBytes(bad + "/TEX_02.BIN", Bytes(70000, 0x20));
    const auto plan = PlanApply(JLeague, image, bad);
    ASSERT_FALSE(plan.has_value());
    ASSERT_EQ(plan.error().Messages().size(), 2u) << plan.error().Text();
    EXPECT_EQ(plan.error().Id(), messages::StringId::JournalRolledBack);
    EXPECT_EQ(plan.error().Messages()[1].Id(), messages::StringId::ShirtSetFilesAtFault);
    EXPECT_EQ(ReadBytes(image), before);
}

} // namespace
} // namespace kitloom::shirt_sets
