#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/disc_catalogue.h"
#include "disc/raw_image.h"
#include "platform/file.h"
#include "sample/image_builder.h"
#include "sample/sample_image.h"
#include "shirt_sets/shirt_set_image.h"
#include "support/temp_folder.h"

namespace kitloom::shirt_sets {
namespace {

namespace fs = std::filesystem;
using messages::StringId;
using testing::Bytes;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

constexpr games::GameId JLeague = 1; // 41 teams

Bytes TeamTex(unsigned team) { return sample::MakeSampleTex(team); }

// Where two images first differ, as "sector S byte B", or "same"; the whole images would
// fill the screen.
std::string FirstDifference(const Bytes& a, const Bytes& b) {
    const auto [one, other] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (one == a.end() && other == b.end()) return "same";
    const auto at = static_cast<std::size_t>(one - a.begin());
    return "sector " + std::to_string(at / disc::Sector::RawSize) + " byte " + std::to_string(at % disc::Sector::RawSize) +
           " (sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size()) + ")";
}

// The room of a file of this size: the whole sectors it occupies.
std::size_t RoomFor(std::size_t size) { return disc::BlocksFor(size) * disc::Sector::UserDataSize; }

// Another team's shirts, keeping the header rule, cut or padded to `size` bytes.
Bytes OtherTex(unsigned seed, std::size_t size) {
    Bytes bytes = sample::MakeSampleTex(seed + 500);
    bytes.resize(size, 0x5A);
    return bytes;
}

// A J-League disc of every team's TEX file (team i holds TeamTex(i)), small enough to
// check by hand, and a set folder beside it.
class ShirtSetImage : public ::testing::Test {
protected:
    void SetUp() override {
        sample::RawImageBuilder builder;
        builder.AddFile("\\SYSTEM.CNF", {'B', 'O', 'O', 'T'});
        for (unsigned i = 0; i < games::TeamTableOf(JLeague).size(); ++i)
            builder.AddFile("\\BIN\\" + games::TexFileName(i), TeamTex(i));
        ASSERT_TRUE(builder.WriteTo(image, 0));
        original = ReadBytes(image);
        fs::create_directory(fs::path(set));
    }

    // Named as the program names it in its messages, with the system's separator.
    std::string SetFile(unsigned team) const {
        return platform::PathToUtf8(platform::PathFromUtf8(set) / games::TexFileName(team));
    }

    Bytes DiscFile(unsigned team) const {
        disc::DiscCatalogue catalogue;
        EXPECT_TRUE(catalogue.Open(image).has_value());
        const std::vector<std::string> keys{"\\BIN\\" + games::TexFileName(team)};
        auto files = catalogue.ReadFiles(keys);
        EXPECT_TRUE(files.has_value());
        return files ? files->front() : Bytes{};
    }

    ApplyPlan Plan() const {
        auto plan = PlanApply(JLeague, image, set);
        EXPECT_TRUE(plan.has_value()) << plan.error().Text();
        return plan ? std::move(*plan) : ApplyPlan{};
    }

    TempFolder folder;
    std::string image = folder.File("J.BIN");
    std::string set = folder.File("set");
    Bytes original;
};

TEST_F(ShirtSetImage, ExportWritesEveryTeamsFileAndAnIndexThatReadsBackAsTheSameSet) {
    auto plan = PlanExport(JLeague, image, set);
    ASSERT_TRUE(plan.has_value()) << plan.error().Text();
    EXPECT_TRUE(plan->replaced.empty());
    EXPECT_FALSE(ReplaceQuestion(set, plan->replaced).has_value());
    const auto done = Export(*plan);
    ASSERT_TRUE(done.has_value()) << done.error().Text();
    EXPECT_EQ(done->Id(), StringId::ShirtSetExported);
    EXPECT_EQ(done->Values(), (std::vector<std::string>{set, "41"}));
    for (unsigned team = 0; team < 41; ++team) EXPECT_EQ(ReadBytes(SetFile(team)), TeamTex(team)) << team;
    const auto read = ReadSetFolder(JLeague, set);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->indexNotice.has_value());
    EXPECT_TRUE(read->ignored.empty());
    EXPECT_EQ(ReadBytes(image), original) << "export only reads the image";

    // A second export asks first, naming every file it would replace.
    auto again = PlanExport(JLeague, image, set);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->replaced.size(), 42u);
    const auto question = ReplaceQuestion(set, again->replaced);
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->Id(), StringId::ShirtSetReplaceQuestion);
    EXPECT_NE(question->Text().find("\nTEX_40.BIN\nteams.txt"), std::string::npos) << question->Text();
}

TEST_F(ShirtSetImage, ApplyChangesExactlyTheTeamsWhoseFilesDifferAndSaysSoInTheSummary) {
    const std::size_t size3 = TeamTex(3).size(), size7 = TeamTex(7).size();
    WriteBytes(SetFile(3), OtherTex(3, size3 - 100));  // smaller
    WriteBytes(SetFile(7), OtherTex(7, RoomFor(size7))); // fills its room
    WriteBytes(SetFile(9), TeamTex(9));                  // what the image holds
    const ApplyPlan plan = Plan();
    ASSERT_EQ(plan.teams.size(), 3u);
    EXPECT_EQ(plan.ChangedCount(), 2u);
    EXPECT_TRUE(plan.headerRuleBroken.empty());
    EXPECT_FALSE(HeaderQuestion(plan).has_value());

    const messages::Message summary = Summary(plan);
    EXPECT_EQ(summary.Id(), StringId::ShirtSetSummaryHead);
    const auto table = games::TeamTableOf(JLeague);
    const std::string text = summary.Text();
    EXPECT_NE(text.find("Game name : Winning Eleven 2000 J-League\nImagefile name : " + image), std::string::npos);
    EXPECT_NE(text.find("\n" + std::string(table[3]) + " : TEX_03.BIN : " + std::to_string(size3) + " -> " +
                        std::to_string(size3 - 100) + " bytes"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n" + std::string(table[9]) + " : TEX_09.BIN : unchanged"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("Proceed with command?")) << text;

    const auto done = Apply(plan, false, std::nullopt);
    ASSERT_TRUE(done.has_value()) << done.error().Text();
    EXPECT_EQ(done->Id(), StringId::ShirtSetApplied);
    EXPECT_EQ(done->Values(), (std::vector<std::string>{image, "2"}));
    EXPECT_EQ(DiscFile(3), OtherTex(3, size3 - 100));
    EXPECT_EQ(DiscFile(7), OtherTex(7, RoomFor(size7)));
    for (unsigned team : {0u, 2u, 4u, 6u, 8u, 9u, 40u}) EXPECT_EQ(DiscFile(team), TeamTex(team)) << team;
}

// Applies the set with a backup, then the backup: the image must come back byte for byte.
void ApplyAndRestore(const std::string& image, const std::string& set, const std::string& backup,
                     std::size_t changedTeams) {
    const Bytes original = ReadBytes(image);
    auto plan = PlanApply(JLeague, image, set);
    ASSERT_TRUE(plan.has_value()) << plan.error().Text();
    const auto replaced = BackupWouldReplace(*plan, backup);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_TRUE(replaced->empty());
    const auto done = Apply(*plan, false, backup);
    ASSERT_TRUE(done.has_value()) << done.error().Text();
    EXPECT_TRUE(done->Has(StringId::ShirtSetBackupKept));
    ASSERT_NE(ReadBytes(image), original);

    const auto kept = ReadSetFolder(JLeague, backup);
    ASSERT_TRUE(kept.has_value());
    ASSERT_EQ(kept->files.size(), changedTeams) << "exactly the teams that changed";
    EXPECT_FALSE(kept->indexNotice.has_value());
    const auto back = PlanApply(JLeague, image, backup);
    ASSERT_TRUE(back.has_value()) << back.error().Text();
    ASSERT_TRUE(Apply(*back, false, std::nullopt).has_value());
    EXPECT_EQ(FirstDifference(ReadBytes(image), original), "same");
}

TEST_F(ShirtSetImage, ABackupAppliedAfterwardsGivesTheImageBackByteForByte) {
    ASSERT_GT(TeamTex(3).size() % disc::Sector::UserDataSize, 300u);
    WriteBytes(SetFile(3), OtherTex(3, TeamTex(3).size() - 300)); // smaller, in as many sectors
    WriteBytes(SetFile(40), OtherTex(40, TeamTex(40).size()));
    WriteBytes(SetFile(9), TeamTex(9)); // unchanged: not in the backup
    ApplyAndRestore(image, set, folder.File("backup"), 2);
}

// A file that grows into the unused end of its last sector, and one that shrinks to fewer
// sectors: the backup can give these back only once a replacement clears the rest of its
// room and the room stays what the disc allotted, not what the record says now.
TEST_F(ShirtSetImage, DISABLED_ABackupGivesBackFilesThatGrewIntoTheirRoomOrShrankBelowIt) {
    WriteBytes(SetFile(7), OtherTex(7, RoomFor(TeamTex(7).size())));
    ASSERT_GE(disc::BlocksFor(TeamTex(3).size()), 2u);
    WriteBytes(SetFile(3), OtherTex(3, RoomFor(TeamTex(3).size()) - disc::Sector::UserDataSize - 10));
    ApplyAndRestore(image, set, folder.File("backup"), 2);
}

TEST_F(ShirtSetImage, EveryFileAtFaultIsNamedAndNothingIsWritten) {
    WriteBytes(SetFile(2), OtherTex(2, TeamTex(2).size()));               // fine on its own
    WriteBytes(SetFile(3), OtherTex(3, RoomFor(TeamTex(3).size()) + 1));  // one byte too many
    WriteBytes(SetFile(5), OtherTex(5, RoomFor(TeamTex(5).size()) + 4096));
    // A link to nothing cannot be opened (where links can be made).
    std::error_code noLinks;
    fs::create_symlink(folder.File("nowhere"), SetFile(8), noLinks);
    const auto plan = PlanApply(JLeague, image, set);
    ASSERT_FALSE(plan.has_value());
    const messages::Error& error = plan.error();
    EXPECT_EQ(error.Id(), StringId::ShirtSetFilesAtFault);
    EXPECT_TRUE(error.Has(StringId::InsertLargerThanRoom));
    EXPECT_EQ(error.Has(StringId::ShirtSetFileUnreadable), !noLinks);
    const std::string text = error.Text();
    for (unsigned team : {3u, 5u, 8u}) {
        if (team == 8 && noLinks) continue;
        EXPECT_NE(text.find(SetFile(team)), std::string::npos) << text;
    }
    EXPECT_EQ(text.find(SetFile(2)), std::string::npos) << text;
    EXPECT_EQ(ReadBytes(image), original);
}

TEST_F(ShirtSetImage, AFileBreakingTheHeaderRuleGoesInOnlyOnTheUsersWord) {
    Bytes broken = OtherTex(4, TeamTex(4).size());
    broken[2] = 0; // entry 0 loses its mark
    WriteBytes(SetFile(4), broken);
    WriteBytes(SetFile(6), OtherTex(6, TeamTex(6).size()));
    const ApplyPlan plan = Plan();
    EXPECT_EQ(plan.headerRuleBroken, std::vector<std::string>{SetFile(4)});
    const auto question = HeaderQuestion(plan);
    ASSERT_TRUE(question.has_value());
    EXPECT_TRUE(question->Has(StringId::TexNotStandard));
    EXPECT_NE(question->Text().find(SetFile(4)), std::string::npos);

    const auto refused = Apply(plan, false, std::nullopt);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().Id(), StringId::ShirtSetHeaderRefused);
    EXPECT_EQ(ReadBytes(image), original);

    ASSERT_TRUE(Apply(plan, true, std::nullopt).has_value());
    EXPECT_EQ(DiscFile(4), broken);
    EXPECT_EQ(DiscFile(6), OtherTex(6, TeamTex(6).size()));
}

TEST_F(ShirtSetImage, ASetTheImageHoldsAlreadyWritesNothing) {
    for (unsigned team : {0u, 1u, 40u}) WriteBytes(SetFile(team), TeamTex(team));
    const ApplyPlan plan = Plan();
    EXPECT_EQ(plan.ChangedCount(), 0u);
    const auto before = fs::last_write_time(image);
    const auto done = Apply(plan, false, folder.File("backup"));
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->Id(), StringId::ShirtSetNothingToChange);
    EXPECT_EQ(fs::last_write_time(image), before);
    EXPECT_FALSE(fs::exists(folder.File("backup"))) << "nothing to back up";
}

TEST_F(ShirtSetImage, TheSetsOwnFolderIsNoPlaceForItsBackup) {
    WriteBytes(SetFile(3), OtherTex(3, TeamTex(3).size()));
    const ApplyPlan plan = Plan();
    const auto replaced = BackupWouldReplace(plan, set);
    ASSERT_FALSE(replaced.has_value());
    EXPECT_EQ(replaced.error().Id(), StringId::ShirtSetBackupIsSet);
    const auto done = Apply(plan, false, set + "/.");
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(ReadBytes(image), original);
    EXPECT_EQ(ReadBytes(SetFile(3)), OtherTex(3, TeamTex(3).size()));
}

TEST_F(ShirtSetImage, AnImageChangedAfterThePlanIsNotWritten) {
    WriteBytes(SetFile(3), OtherTex(3, TeamTex(3).size()));
    const ApplyPlan plan = Plan();
    // Another program puts other shirts in team 3's place meanwhile.
    disc::DiscCatalogue catalogue;
    ASSERT_TRUE(catalogue.Open(image).has_value());
    const std::vector<disc::FileReplacement> other{{"\\BIN\\TEX_03.BIN", OtherTex(99, 100), "other"}};
    ASSERT_TRUE(catalogue.Replace(other).has_value());
    const Bytes between = ReadBytes(image);
    const auto done = Apply(plan, false, folder.File("backup"));
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().Id(), StringId::ShirtSetImageChanged);
    EXPECT_EQ(ReadBytes(image), between);
    EXPECT_FALSE(fs::exists(folder.File("backup"))) << "no backup of shirts the image no longer holds";
}

TEST_F(ShirtSetImage, AnImageWithoutATeamsFileNamesIt) {
    sample::RawImageBuilder builder;
    for (unsigned i = 0; i < 5; ++i) builder.AddFile("\\BIN\\" + games::TexFileName(i), TeamTex(i));
    const std::string partial = folder.File("partial.bin");
    ASSERT_TRUE(builder.WriteTo(partial, 0));
    const auto exported = PlanExport(JLeague, partial, folder.File("out"));
    ASSERT_FALSE(exported.has_value());
    EXPECT_EQ(exported.error().Id(), StringId::NoSuchDiscFile);
    EXPECT_EQ(exported.error().Values().front(), "\\BIN\\TEX_05.BIN");
    EXPECT_FALSE(fs::exists(folder.File("out")));

    WriteBytes(SetFile(4), TeamTex(3));
    WriteBytes(SetFile(6), TeamTex(6));
    const auto plan = PlanApply(JLeague, partial, set);
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().Id(), StringId::ShirtSetFilesAtFault);
    EXPECT_TRUE(plan.error().Has(StringId::NoSuchDiscFile));
}

} // namespace
} // namespace kitloom::shirt_sets

namespace kitloom::shirt_sets {
namespace {

// Two teams with files of 40 and 30 MiB: each fits a change, both together do not.
TEST(ShirtSetJournalBound, ASetBeyondTheBoundIsRefusedBeforeAnythingIsWritten) {
    TempFolder folder;
    constexpr std::size_t MiB = std::size_t{1} << 20;
    sample::RawImageBuilder builder;
    builder.AddFile("\\BIN\\TEX_00.BIN", Bytes(40 * MiB, 0x11));
    builder.AddFile("\\BIN\\TEX_01.BIN", Bytes(30 * MiB, 0x22));
    const std::string image = folder.File("big.bin");
    ASSERT_TRUE(builder.WriteTo(image, 0));
    const auto before = fs::last_write_time(image);
    const std::string set = folder.File("set");
    fs::create_directory(set);
    WriteBytes(set + "/TEX_00.BIN", Bytes(40 * MiB, 0x33));
    WriteBytes(set + "/TEX_01.BIN", Bytes(30 * MiB, 0x44));
    const auto plan = PlanApply(JLeague, image, set);
    ASSERT_FALSE(plan.has_value());
    EXPECT_EQ(plan.error().Id(), StringId::ShirtSetTooLargeForJournal);
    EXPECT_EQ(plan.error().Values().back(), std::to_string(64 * MiB));

    // One of them alone goes in.
    fs::remove(set + "/TEX_01.BIN");
    auto one = PlanApply(JLeague, image, set);
    ASSERT_TRUE(one.has_value()) << one.error().Text();
    EXPECT_EQ(fs::last_write_time(image), before);
}

} // namespace
} // namespace kitloom::shirt_sets
