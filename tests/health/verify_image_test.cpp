// VerifyImage on a small disc built in code, damaged one way per row: which sectors are
// bad, of which kinds, and which file they are told by.
#include "health/verify_image.h"

#include <gtest/gtest.h>

#include "health/health_fixtures.h"
#include "health/verify_report.h"
#include "messages/string_table.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

namespace kitloom::health {
namespace {

using testing::TestDisc;
using K = SectorKind;
using Sectors = std::vector<std::uint64_t>;

constexpr std::size_t Data = disc::Sector::UserDataOffset;

KindSet Kinds(std::initializer_list<SectorKind> kinds) {
    KindSet set;
    for (const SectorKind kind : kinds) set.Add(kind);
    return set;
}
const KindSet Stale = Kinds({K::Form1EdcWrong, K::Form1ParityWrong});

std::uint64_t At(const TestDisc& disc, const char* path, std::uint64_t block = 0) { return disc.extents.at(path) + block; }

Sectors ChangeData(TestDisc& disc, std::uint64_t sector, std::size_t userByte = 100) {
    disc.Sector(sector)[Data + userByte] ^= 0xA5;
    return {sector};
}

// What VerifyImage finds in the image, written to a file.
struct Verified {
    VerifyResult result;
    testing::ScriptedPrompts prompts;
};
std::unique_ptr<Verified> Verify(const TestDisc& disc) {
    testing::TempFolder folder;
    auto verified = std::make_unique<Verified>();
    const std::string path = folder.Write("disc.bin", disc.image);
    auto result = testing::ShowVerify(VerifyImage(path, {}), path, verified->prompts);
    EXPECT_TRUE(result.has_value());
    if (result) verified->result = std::move(*result);
    return verified;
}

std::vector<std::pair<std::uint64_t, KindSet>> BadSectors(const ScanReport& scan) {
    std::vector<std::pair<std::uint64_t, KindSet>> bad;
    for (const BadRun& run : scan.badRuns)
        for (std::uint64_t sector = run.first; sector < run.first + run.count; ++sector) bad.emplace_back(sector, run.kinds);
    return bad;
}

TEST(VerifyImage, FindsAPristineDiscSoundAndCountsItsKinds) {
    const TestDisc disc = testing::MakeTestDisc();
    const auto verified = Verify(disc);
    const VerifyResult& result = verified->result;
    EXPECT_TRUE(result.Sound());
    EXPECT_EQ(result.scan.sectorCount, disc.SectorCount());
    EXPECT_EQ(result.scan.Count(K::CodesMatch), disc.usedSectors);
    EXPECT_EQ(result.scan.Count(K::Empty), disc.SectorCount() - disc.usedSectors);
    EXPECT_EQ(result.scan.badSectors, 0u);
    EXPECT_TRUE(result.groups.empty());
    EXPECT_TRUE(result.unnamedReason.empty());
    EXPECT_TRUE(result.treeProblems.empty());
    EXPECT_TRUE(verified->prompts.shown.empty());
}

struct DamageCase {
    const char* name;
    Sectors (*damage)(TestDisc&);  // gives the sectors it made bad
    KindSet kinds;                 // of each of them
    const char* owner;             // what they are told by
};
class VerifyDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(VerifyDamage, TellsEachBadSectorByItsKindsAndItsFile) {
    TestDisc disc = testing::MakeTestDisc();
    const Sectors bad = GetParam().damage(disc);
    const auto verified = Verify(disc);
    const VerifyResult& result = verified->result;

    EXPECT_FALSE(result.Sound());
    std::vector<std::pair<std::uint64_t, KindSet>> expected;
    for (const std::uint64_t sector : bad) expected.emplace_back(sector, GetParam().kinds);
    EXPECT_EQ(BadSectors(result.scan), expected);
    EXPECT_EQ(result.scan.badSectors, bad.size());
    ASSERT_EQ(result.groups.size(), 1u);
    EXPECT_EQ(OwnerName(result.groups[0].owner), GetParam().owner);
    EXPECT_EQ(result.groups[0].sectors, bad.size());
    EXPECT_EQ(result.groups[0].first, bad.front());
    EXPECT_EQ(result.groups[0].last, bad.back());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, VerifyDamage,
    ::testing::Values(
        DamageCase{"FileDataChangedWithoutCodes", [](TestDisc& d) { return ChangeData(d, At(d, "\\BIN\\TEX_01.BIN", 1)); }, Stale,
                   "\\BIN\\TEX_01.BIN"},
        DamageCase{"TwoSectorsOfAFile",
                   [](TestDisc& d) {
                       ChangeData(d, At(d, "\\BIN\\TEX_00.BIN", 1));
                       ChangeData(d, At(d, "\\BIN\\TEX_00.BIN", 2), 2000);
                       return Sectors{At(d, "\\BIN\\TEX_00.BIN", 1), At(d, "\\BIN\\TEX_00.BIN", 2)};
                   },
                   Stale, "\\BIN\\TEX_00.BIN"},
        // Past the records, so the directory still reads the same.
        DamageCase{"DirectoryChangedWithoutCodes", [](TestDisc& d) { return ChangeData(d, At(d, "\\BIN"), 2000); }, Stale,
                   "directory \\BIN"},
        DamageCase{"RootDirectory", [](TestDisc& d) { return ChangeData(d, At(d, "\\"), 2000); }, Stale, "directory \\"},
        DamageCase{"FlippedSyncByte",
                   [](TestDisc& d) {
                       d.Sector(At(d, "\\BIN\\TEX_00.BIN"))[3] ^= 0xFF;
                       return Sectors{At(d, "\\BIN\\TEX_00.BIN")};
                   },
                   K::BadSync, "\\BIN\\TEX_00.BIN"},
        DamageCase{"HeaderOneFrameOff",
                   [](TestDisc& d) {
                       auto sector = d.Sector(At(d, "\\SYSTEM.CNF"));
                       sector[14] = static_cast<std::uint8_t>(sector[14] + 1);
                       return Sectors{At(d, "\\SYSTEM.CNF")};
                   },
                   K::WrongAddress, "\\SYSTEM.CNF"},
        DamageCase{"Mode1",
                   [](TestDisc& d) {
                       d.Sector(At(d, "\\BIN\\TEX_01.BIN"))[15] = 1;
                       return Sectors{At(d, "\\BIN\\TEX_01.BIN")};
                   },
                   K::WrongMode, "\\BIN\\TEX_01.BIN"},
        DamageCase{"SubheaderCopiesDisagree",
                   [](TestDisc& d) {
                       const std::uint64_t sector = At(d, "\\BIN\\TEX_01.BIN");
                       d.Sector(sector)[20] = 7;
                       d.Recode(sector);
                       return Sectors{sector};
                   },
                   K::SubheaderMismatch, "\\BIN\\TEX_01.BIN"},
        DamageCase{"Form2DataChangedWithoutCodes", [](TestDisc& d) { return ChangeData(d, At(d, "\\XA\\MUSIC.XA", 1), 2200); },
                   K::Form2EdcWrong, "\\XA\\MUSIC.XA"},
        DamageCase{"SystemArea", [](TestDisc& d) { return ChangeData(d, 3); }, Stale, "system area"},
        DamageCase{"PrimaryVolumeDescriptor", [](TestDisc& d) { return ChangeData(d, 16, 1500); }, Stale, "volume descriptors"},
        DamageCase{"Terminator", [](TestDisc& d) { return ChangeData(d, 17); }, Stale, "volume descriptors"},
        DamageCase{"PathTable", [](TestDisc& d) { return ChangeData(d, 18, 1000); }, Stale, "outside any file"},
        DamageCase{"ByteInThePadding",
                   [](TestDisc& d) {
                       d.Sector(d.SectorCount() - 2)[700] = 1;
                       return Sectors{d.SectorCount() - 2};
                   },
                   K::BadSync, "outside any file"},
        DamageCase{"EndsInsideThePadding",
                   [](TestDisc& d) {
                       d.image.resize(d.image.size() - 1000);
                       return Sectors{d.SectorCount()};
                   },
                   K::TruncatedTail, "outside any file"},
        DamageCase{"EndsInsideAFile",
                   [](TestDisc& d) {
                       const std::uint64_t sector = At(d, "\\XA\\MUSIC.XA", 1);
                       d.image.resize(sector * disc::Sector::RawSize + 500);
                       return Sectors{sector};
                   },
                   K::TruncatedTail, "\\XA\\MUSIC.XA"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SoundCase {
    const char* name;
    void (*change)(TestDisc&);
    SectorKind kind;
    std::uint64_t extra;  // sectors of that kind beyond the pristine disc's
};
class VerifySound : public ::testing::TestWithParam<SoundCase> {};

TEST_P(VerifySound, CountsTheKindAndStaysSound) {
    TestDisc disc = testing::MakeTestDisc();
    const std::uint64_t before = Verify(disc)->result.scan.Count(GetParam().kind);
    GetParam().change(disc);
    const auto verified = Verify(disc);
    EXPECT_TRUE(verified->result.Sound());
    EXPECT_EQ(verified->result.scan.Count(GetParam().kind), before + GetParam().extra);
}

INSTANTIATE_TEST_SUITE_P(
    Pressings, VerifySound,
    ::testing::Values(SoundCase{"SystemAreaPressedWithoutCodes",
                                [](TestDisc& d) {
                                    for (std::uint64_t sector = 12; sector < 16; ++sector)
                                        std::fill(d.Sector(sector).begin() + 2072, d.Sector(sector).end(), 0);
                                },
                                K::NoCodes, 4},
                      SoundCase{"Form2WithEdcZero",
                                [](TestDisc& d) {
                                    auto sector = d.Sector(d.extents.at("\\XA\\MUSIC.XA"));
                                    std::fill(sector.begin() + 2348, sector.end(), 0);
                                },
                                K::Form2WithoutEdc, 1},
                      SoundCase{"FileSectorAllZero",
                                [](TestDisc& d) {
                                    auto sector = d.Sector(d.extents.at("\\BIN\\TEX_00.BIN") + 1);
                                    std::fill(sector.begin(), sector.end(), 0);
                                },
                                K::Empty, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VerifyImage, WithoutTheSignatureStillClassifiesButNamesNoFile) {
    TestDisc disc = testing::MakeTestDisc();
    disc.Sector(0)[1] = 0;
    const std::uint64_t file = ChangeData(disc, At(disc, "\\BIN\\TEX_01.BIN")).front();
    const auto verified = Verify(disc);
    const VerifyResult& result = verified->result;
    EXPECT_EQ(result.unnamedReason, messages::LoadString(messages::StringId::HealthNoSignature));
    EXPECT_EQ(BadSectors(result.scan), (std::vector<std::pair<std::uint64_t, KindSet>>{{0, K::BadSync}, {file, Stale}}));
    ASSERT_EQ(result.groups.size(), 2u);
    EXPECT_EQ(OwnerName(result.groups[0].owner), "system area");
    EXPECT_EQ(OwnerName(result.groups[1].owner), "file unknown");
}

// An image that cannot be verified at all is an error, with the path as its value; no notice
// comes before it when there was no change to roll back.
struct RefusalCase {
    const char* name;
    std::string (*arrange)(testing::TempFolder& folder);
    messages::StringId id;
};
class VerifyRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(VerifyRefusal, IsAnErrorNamingTheImage) {
    testing::TempFolder folder;
    const std::string path = GetParam().arrange(folder);
    const auto result = VerifyImage(path, {});
    ASSERT_FALSE(result.has_value());
    ASSERT_EQ(result.error().Messages().size(), 1u);
    EXPECT_EQ(result.error().Id(), GetParam().id);
    ASSERT_FALSE(result.error().Values().empty());
    EXPECT_EQ(result.error().Values().front(), path);
    EXPECT_EQ(result.error().Messages().front().icon, messages::Icon::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Images, VerifyRefusal,
    ::testing::Values(
        RefusalCase{"Missing", [](testing::TempFolder& f) { return f.File("none.bin"); }, messages::StringId::HealthImageMissing},
        RefusalCase{"Folder", [](testing::TempFolder& f) { return f.File(""); }, messages::StringId::HealthImageIsFolder},
        RefusalCase{"Empty", [](testing::TempFolder& f) { return f.Write("empty.bin", {}); }, messages::StringId::HealthImageEmpty},
        // Bare 2048-byte blocks: no sync, and "CD001" where block 16 begins.
        RefusalCase{"BlockImage",
                    [](testing::TempFolder& f) {
                        testing::Bytes blocks(20 * disc::Sector::UserDataSize, 0);
                        std::copy_n("CD001", 5, blocks.begin() + 16 * disc::Sector::UserDataSize + 1);
                        return f.Write("blocks.iso", blocks);
                    },
                    messages::StringId::HealthBlockImage}),
    [](const auto& info) { return std::string(info.param.name); });

// A scan that ended early is told by what it read; one that read the whole image, not at all.
TEST(ScanEndMessage, TellsHowFarTheScanGot) {
    ScanReport scan;
    scan.sectorsChecked = 3;
    EXPECT_FALSE(ScanEndMessage(scan, "disc.bin").has_value());
    scan.outcome = ScanOutcome::Cancelled;
    auto told = ScanEndMessage(scan, "disc.bin");
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->Id(), messages::StringId::HealthCancelled);
    EXPECT_EQ(told->Values(), (std::vector<std::string>{"disc.bin", std::to_string(3 * disc::Sector::RawSize)}));
    scan.outcome = ScanOutcome::ReadFailed;
    scan.failedAt = 12345;
    told = ScanEndMessage(scan, "disc.bin");
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->Id(), messages::StringId::HealthReadFailed);
    EXPECT_EQ(told->Values(), (std::vector<std::string>{"disc.bin", "12345"}));
    EXPECT_EQ(told->icon, messages::Icon::Error);
}

} // namespace
} // namespace kitloom::health
