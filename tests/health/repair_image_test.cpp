// A repair on a small disc built in code, damaged one way per row: which sectors get
// fresh codes, that nothing but their code bytes changes, that verify finds them sound
// afterwards and a second repair finds nothing to do; and the ways a repair ends without
// writing: declined, cancelled, too many sectors, a journal it may not pass.
#include "health/repair_image.h"

#include <gtest/gtest.h>

#include <set>

#include "disc/file_image_store.h"
#include "disc/memory_image_store.h"
#include "health/health_fixtures.h"
#include "health/repair_report.h"
#include "health/verify_report.h"
#include "support/journal_bytes.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

namespace kitloom::health {
namespace {

using messages::Answer;
using testing::Bytes;
using testing::ScriptedPrompts;
using testing::TestDisc;
using Sectors = std::vector<std::uint64_t>;
namespace Sector = disc::Sector;

constexpr std::size_t Data = Sector::UserDataOffset;

std::uint64_t At(const TestDisc& disc, const char* path, std::uint64_t block = 0) { return disc.extents.at(path) + block; }

// Changes a byte of the sector's data (past any directory records) and leaves its codes.
std::uint64_t Stale(TestDisc& disc, std::uint64_t sector, std::size_t userByte = 2000) {
    disc.Sector(sector)[Data + userByte] ^= 0xA5;
    return sector;
}

KindSet KindsOf(const Bytes& image, std::uint64_t sector) {
    return ClassifySector(disc::ConstRawSector(image.data() + sector * Sector::RawSize, Sector::RawSize), sector);
}

// A repair as kitloom-cli runs it, its messages and its question through `prompts`.
std::optional<RepairResult> Repair(disc::ImageStore& store, ScriptedPrompts& prompts, const RepairOptions& options = {}) {
    return testing::RunRepair(PlanRepair(store, {}, options), prompts);
}

struct RepairCase {
    const char* name;
    void (*damage)(TestDisc& disc, Sectors& mended, Sectors& left);
    const char* owner;  // of the mended sectors, when there are any
};
class RepairDamage : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairDamage, MendsExactlyTheSectorsWhoseCodesAloneAreWrong) {
    TestDisc disc = testing::MakeTestDisc();
    Sectors mended, left;
    GetParam().damage(disc, mended, left);
    const Bytes before = disc.image;
    disc::MemoryImageStore store(before, "disc.bin");
    ScriptedPrompts prompts;
    if (!mended.empty()) prompts.Answering(Answer::Yes);

    const auto result = Repair(store, prompts);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(prompts.unexpectedQuestions, 0);
    EXPECT_EQ(result->outcome, mended.empty() ? RepairOutcome::NothingToDo : RepairOutcome::Repaired);
    EXPECT_EQ(result->sectorsToMend, mended.size());
    EXPECT_EQ(result->sectorsLeft, left.size());
    if (!mended.empty()) {
        ASSERT_EQ(result->mendGroups.size(), 1u);
        EXPECT_EQ(OwnerName(result->mendGroups[0].owner), GetParam().owner);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_NE(prompts.shown[0].text.find(std::string(GetParam().owner) + ": "), std::string::npos) << prompts.shown[0].text;
    } else {
        EXPECT_TRUE(prompts.shown.empty());
    }

    // Not a byte outside the code area of a mended sector, nor the area of Form 2's four.
    const Bytes& after = store.Image();
    ASSERT_EQ(after.size(), before.size());
    const std::set<std::uint64_t> allowed(mended.begin(), mended.end());
    for (std::size_t at = 0; at < after.size(); ++at) {
        if (after[at] == before[at]) continue;
        const std::uint64_t sector = at / Sector::RawSize;
        const bool form2 = disc::Mode2FormOf(disc::ConstRawSector(before.data() + sector * Sector::RawSize, Sector::RawSize)) ==
                           disc::SectorForm::Form2;
        ASSERT_TRUE(allowed.count(sector) != 0) << "byte " << at << " of an unmended sector changed";
        ASSERT_GE(at % Sector::RawSize, form2 ? disc::CodeOffset::Form2Edc : disc::CodeOffset::Form1Edc) << "byte " << at;
    }
    for (const std::uint64_t sector : mended) EXPECT_EQ(KindsOf(after, sector), SectorKind::CodesMatch) << sector;
    for (const std::uint64_t sector : left) {
        // A sector the image cuts short is no sector to classify.
        if ((sector + 1) * Sector::RawSize > after.size()) continue;
        EXPECT_EQ(KindsOf(after, sector), KindsOf(before, sector)) << sector;
    }

    // Verify finds only what repair left; a second repair finds nothing to do.
    testing::MemorySource source(after);
    const auto verified = VerifyHeldImage("disc.bin", source, {});
    ASSERT_TRUE(verified.has_value());
    EXPECT_EQ(verified->scan.badSectors, left.size());
    ScriptedPrompts again;
    const auto second = Repair(store, again);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->outcome, RepairOutcome::NothingToDo);
    EXPECT_EQ(store.Image(), after);
    EXPECT_TRUE(again.shown.empty());
    EXPECT_FALSE(store.HasJournal());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, RepairDamage,
    ::testing::Values(
        RepairCase{"StaleFileSectors",
                   [](TestDisc& d, Sectors& mended, Sectors&) {
                       mended = {Stale(d, At(d, "\\BIN\\TEX_00.BIN", 0)), Stale(d, At(d, "\\BIN\\TEX_00.BIN", 2), 10)};
                   },
                   "\\BIN\\TEX_00.BIN"},
        RepairCase{"StaleDirectory", [](TestDisc& d, Sectors& mended, Sectors&) { mended = {Stale(d, At(d, "\\BIN"))}; },
                   "directory \\BIN"},
        RepairCase{"StaleRootDirectory", [](TestDisc& d, Sectors& mended, Sectors&) { mended = {Stale(d, At(d, "\\"))}; },
                   "directory \\"},
        RepairCase{"StalePrimaryVolumeDescriptor", [](TestDisc& d, Sectors& mended, Sectors&) { mended = {Stale(d, 16)}; },
                   "volume descriptors"},
        RepairCase{"StalePathTable", [](TestDisc& d, Sectors& mended, Sectors&) { mended = {Stale(d, 18, 1000)}; },
                   "outside any file"},
        RepairCase{"StaleForm2Edc",
                   [](TestDisc& d, Sectors& mended, Sectors&) { mended = {Stale(d, At(d, "\\XA\\MUSIC.XA", 1), 2200)}; },
                   "\\XA\\MUSIC.XA"},
        RepairCase{"StaleNextToABadSync",
                   [](TestDisc& d, Sectors& mended, Sectors& left) {
                       mended = {Stale(d, At(d, "\\BIN\\TEX_00.BIN", 1))};
                       d.Sector(At(d, "\\BIN\\TEX_00.BIN", 2))[3] ^= 0xFF;
                       left = {At(d, "\\BIN\\TEX_00.BIN", 2)};
                   },
                   "\\BIN\\TEX_00.BIN"},
        RepairCase{"FlippedSyncByte",
                   [](TestDisc& d, Sectors&, Sectors& left) {
                       d.Sector(At(d, "\\BIN\\TEX_01.BIN"))[5] ^= 0x01;
                       left = {At(d, "\\BIN\\TEX_01.BIN")};
                   },
                   ""},
        RepairCase{"WrongHeaderAddress",
                   [](TestDisc& d, Sectors&, Sectors& left) {
                       const std::uint64_t sector = Stale(d, At(d, "\\SYSTEM.CNF"), 100);
                       d.Sector(sector)[14] = static_cast<std::uint8_t>(d.Sector(sector)[14] + 1);
                       left = {sector};
                   },
                   ""},
        RepairCase{"Mode1",
                   [](TestDisc& d, Sectors&, Sectors& left) {
                       d.Sector(At(d, "\\BIN\\TEX_01.BIN", 1))[15] = 1;
                       left = {At(d, "\\BIN\\TEX_01.BIN", 1)};
                   },
                   ""},
        // Which copy says the form is anyone's guess, so the codes of neither are written.
        RepairCase{"SubheaderCopiesDisagree",
                   [](TestDisc& d, Sectors&, Sectors& left) {
                       const std::uint64_t sector = At(d, "\\BIN\\TEX_01.BIN");
                       d.Sector(sector)[22] ^= disc::Sector::SubmodeForm2;
                       left = {sector};
                   },
                   ""},
        RepairCase{"StaleSystemArea", [](TestDisc& d, Sectors&, Sectors& left) { left = {Stale(d, 3)}; }, ""},
        RepairCase{"EndsInsideAFile",
                   [](TestDisc& d, Sectors&, Sectors& left) {
                       const std::uint64_t sector = At(d, "\\XA\\MUSIC.XA", 1);
                       d.image.resize(sector * Sector::RawSize + 500);
                       left = {sector};
                   },
                   ""},
        // Sound kinds: left as they are.
        RepairCase{"Form2WithEdcZero",
                   [](TestDisc& d, Sectors&, Sectors&) {
                       auto sector = d.Sector(At(d, "\\XA\\MUSIC.XA"));
                       std::fill(sector.begin() + disc::CodeOffset::Form2Edc, sector.end(), 0);
                       sector[Data + 7] ^= 1;
                   },
                   ""},
        RepairCase{"Form1WithoutCodes",
                   [](TestDisc& d, Sectors&, Sectors&) {
                       auto sector = d.Sector(At(d, "\\BIN\\TEX_01.BIN", 1));
                       std::fill(sector.begin() + disc::CodeOffset::Form1Edc, sector.end(), 0);
                   },
                   ""},
        RepairCase{"EmptySectorInAFile",
                   [](TestDisc& d, Sectors&, Sectors&) {
                       auto sector = d.Sector(At(d, "\\BIN\\TEX_00.BIN", 1));
                       std::fill(sector.begin(), sector.end(), 0);
                   },
                   ""},
        RepairCase{"Pristine", [](TestDisc&, Sectors&, Sectors&) {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A disc with two stale sectors of \BIN\TEX_00.BIN, in memory.
struct StaleDisc {
    TestDisc disc = testing::MakeTestDisc();
    Bytes before;
    StaleDisc() {
        Stale(disc, At(disc, "\\BIN\\TEX_00.BIN", 0));
        Stale(disc, At(disc, "\\BIN\\TEX_00.BIN", 1));
        before = disc.image;
    }
};

TEST(RepairImage, AsksWithWhatItWillWriteAndWritesNothingOnNo) {
    StaleDisc stale;
    disc::MemoryImageStore store(stale.before, "disc.bin");
    ScriptedPrompts prompts;
    prompts.Answering(Answer::No);
    const auto result = Repair(store, prompts);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, RepairOutcome::Declined);
    EXPECT_EQ(store.Image(), stale.before);
    EXPECT_FALSE(store.HasJournal());
    const std::uint64_t first = At(stale.disc, "\\BIN\\TEX_00.BIN");
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].buttons, messages::Buttons::YesNo);
    EXPECT_EQ(prompts.shown[0].text,
              "Repair will write fresh EDC/ECC into 2 sectors of disc.bin, changing no data byte:\n"
              "  \\BIN\\TEX_00.BIN: 2 sectors (" + std::to_string(first) + "-" + std::to_string(first + 1) + ")\n"
              "Repair trusts the data: it makes a patched image consistent, but a sector damaged by a bad read keeps "
              "its damage (for that, rip the disc again).\nRepair these sectors?");
    const std::string summary = RepairSummaryText(*result, "disc.bin");
    EXPECT_NE(summary.find("Sectors to repair, by file:\n  \\BIN\\TEX_00.BIN: 2 sectors"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Repair declined: nothing was written."), std::string::npos) << summary;
}

TEST(RepairImage, RefusesMoreSectorsThanItsBoundBeforeAsking) {
    StaleDisc stale;
    disc::MemoryImageStore store(stale.before, "disc.bin");
    ScriptedPrompts prompts;
    RepairOptions options;
    options.maxSectors = 1;
    const auto result = Repair(store, prompts, options);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, RepairOutcome::Refused);
    EXPECT_EQ(store.Image(), stale.before);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"disc.bin has 2 sectors to repair, more than one repair mends "
                                                         "(1 sector). So many bad codes point to a bad rip rather than a "
                                                         "patch: rip the disc again. Nothing was written."});
    // Refused before the question: there is none to ask, and the reason is a value.
    ASSERT_TRUE(result->why.has_value());
    EXPECT_EQ(result->why->Id(), messages::StringId::RepairTooMany);
    EXPECT_EQ(result->why->Values(), (std::vector<std::string>{"disc.bin", "2 sectors", "1 sector"}));
}

// The question is the shell's to ask, and the image stays locked from the opening to the answer:
// no other operation can open it between what the user is shown and what is written.
TEST(RepairImage, HoldsTheImageLockedFromTheOpeningToTheAnswer) {
    StaleDisc stale;
    testing::TempFolder folder;
    const std::string path = folder.Write("disc.bin", stale.before);
    auto plan = OpenToRepair(path);
    ASSERT_TRUE(plan.has_value());
    EXPECT_TRUE(plan->Notices().empty());
    ASSERT_TRUE(plan->Scan({}).has_value());
    const auto question = plan->Question();
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->Id(), messages::StringId::RepairQuestionHead);
    EXPECT_EQ(question->Values(), (std::vector<std::string>{"2 sectors", path}));
    EXPECT_EQ(question->icon, messages::Icon::Information);

    const auto meanwhile = VerifyImage(path, {});
    ASSERT_FALSE(meanwhile.has_value());
    EXPECT_NE(meanwhile.error().Text().find("in use by another Kitloom process"), std::string::npos) << meanwhile.error().Text();
    EXPECT_EQ(meanwhile.error().Id(), messages::StringId::HealthImageInUse);

    const RepairResult result = plan->Finish(false);
    EXPECT_EQ(result.outcome, RepairOutcome::Declined);
    EXPECT_FALSE(result.why.has_value());
    EXPECT_EQ(testing::ReadBytes(path), stale.before);
    EXPECT_TRUE(VerifyImage(path, {}).has_value());
}

TEST(RepairImage, ACancelledScanWritesNothing) {
    StaleDisc stale;
    disc::MemoryImageStore store(stale.before, "disc.bin");
    ScriptedPrompts prompts;
    int calls = 0;
    // Even a stop asked for once every sector was read.
    const auto result = testing::RunRepair(PlanRepair(store, [&](const ScanProgress&) { return ++calls == 0; }), prompts);
    ASSERT_TRUE(result.has_value());
    EXPECT_GT(calls, 0);
    EXPECT_EQ(result->outcome, RepairOutcome::Cancelled);
    EXPECT_EQ(store.Image(), stale.before);
    EXPECT_EQ(prompts.unexpectedQuestions, 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find("cancelled"), std::string::npos) << prompts.shown[0].text;
}

TEST(RepairImage, AJournalItMayNotPassStopsItOnceAndLeavesEverything) {
    StaleDisc stale;
    disc::MemoryImageStore store(stale.before, "disc.bin");
    const Bytes journal = testing::EncodeJournal({stale.before.size() + Sector::RawSize, {}, std::nullopt});
    ASSERT_TRUE(store.CreateJournal() && store.AppendToJournal(journal) && store.CloseJournal());
    ScriptedPrompts prompts;
    EXPECT_FALSE(Repair(store, prompts).has_value());
    EXPECT_EQ(store.Image(), stale.before);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find("the journal can be removed:\ndisc.bin.kitloom-journal"), std::string::npos);
    EXPECT_TRUE(store.HasJournal());
}

// An interrupted change is rolled back when the image is opened, before the scan, and the
// notice of it is there for the shell to show first, for verify and for repair alike.
TEST(RepairImage, AnInterruptedChangeIsRolledBackAtTheOpeningWithItsNotice) {
    const TestDisc pristine = testing::MakeTestDisc();
    const std::uint64_t sector = At(pristine, "\\BIN\\TEX_01.BIN");
    TestDisc changed = pristine;
    Stale(changed, sector);
    const Bytes original(pristine.image.begin() + static_cast<std::ptrdiff_t>(sector * Sector::RawSize),
                         pristine.image.begin() + static_cast<std::ptrdiff_t>((sector + 1) * Sector::RawSize));
    const Bytes journal = testing::EncodeJournal({changed.image.size(), {{sector * Sector::RawSize, original, std::nullopt}}, std::nullopt});
    const auto withJournal = [&] {
        auto store = std::make_unique<disc::MemoryImageStore>(changed.image, "disc.bin");
        EXPECT_TRUE(store->CreateJournal() && store->AppendToJournal(journal) && store->CloseJournal());
        return store;
    };

    const auto forVerify = withJournal();
    auto opened = OpenToVerify(*forVerify);
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->notices.size(), 1u);
    EXPECT_EQ(opened->notices[0].Id(), messages::StringId::JournalRolledBack);
    EXPECT_EQ(forVerify->Image(), pristine.image);
    EXPECT_TRUE(VerifyOpened("disc.bin", *opened->image, {}).Sound());

    const auto forRepair = withJournal();
    auto plan = OpenToRepair(*forRepair);
    ASSERT_TRUE(plan.has_value());
    ASSERT_EQ(plan->Notices().size(), 1u);
    EXPECT_EQ(plan->Notices()[0].Id(), messages::StringId::JournalRolledBack);
    EXPECT_EQ(forRepair->Image(), pristine.image);
    ASSERT_TRUE(plan->Scan({}).has_value());
    EXPECT_FALSE(plan->Question().has_value());
    EXPECT_EQ(plan->Finish(true).outcome, RepairOutcome::NothingToDo);
    EXPECT_FALSE(forRepair->HasJournal());
}

// Counts the journals a change makes.
class JournalCountingStore : public disc::FileImageStore {
public:
    using FileImageStore::FileImageStore;
    bool CreateJournal() override {
        ++journals;
        return FileImageStore::CreateJournal();
    }
    int journals = 0;
};

TEST(RepairImage, ThousandsOfSectorsAreOneChange) {
    constexpr std::uint64_t StaleCount = 3000;
    testing::TempFolder folder;
    const std::string path = folder.File("large.bin");
    ASSERT_TRUE(testing::WriteLargeImage(path, 4000));
    Bytes image = testing::ReadBytes(path);
    for (std::uint64_t sector = 900; sector < 900 + StaleCount; ++sector) image[sector * Sector::RawSize + Data + 5] ^= 0x11;
    ASSERT_TRUE(testing::WriteBytes(path, image));

    JournalCountingStore store(path);
    ScriptedPrompts prompts;
    prompts.Answering(Answer::Yes);
    const auto result = Repair(store, prompts);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, RepairOutcome::Repaired);
    EXPECT_EQ(result->sectorsToMend, StaleCount);
    EXPECT_EQ(store.journals, 1);
    ScriptedPrompts quiet;
    const auto verified = testing::ShowVerify(VerifyImage(path, {}), path, quiet);
    ASSERT_TRUE(verified.has_value());
    EXPECT_TRUE(verified->Sound());
}

} // namespace
} // namespace kitloom::health
