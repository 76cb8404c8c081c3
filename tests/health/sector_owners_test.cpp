// Who owns a sector, from catalogue entries written out by hand: the fixed areas, files
// and directories, entries the catalogue read on into, overlaps and empty files.
#include "health/sector_owners.h"

#include <gtest/gtest.h>

#include "health/health_fixtures.h"
#include "health/verify_report.h"

namespace kitloom::health {
namespace {

disc::DiscFileEntry Entry(std::string path, std::uint32_t recordSector, std::uint32_t extent, std::uint32_t size,
                          std::uint8_t flags = 0) {
    disc::DiscFileEntry entry;
    entry.path = std::move(path);
    entry.recordOffset = recordSector * static_cast<std::uint32_t>(disc::Sector::RawSize) + 26;
    entry.record.extentLocationLE = extent;
    entry.record.dataLengthLE = size;
    entry.record.fileFlags = flags;
    return entry;
}

// Root at 22, \BIN at 23. \A.BIN is \BIN\A.BIN again, as the catalogue lists it when it
// reads on from the root's sector into \BIN's. \XA\M.XA hangs from a directory the walk
// never reached, so it is the only entry for its sectors.
const std::vector<disc::DiscFileEntry> Entries = {
    Entry("\\A.BIN", 23, 30, 5000),
    Entry("\\", 22, 22, 2048, 2),
    Entry("\\\x01", 22, 22, 2048, 2),
    Entry("\\BIN", 22, 23, 2048, 2),
    Entry("\\BIN\\", 23, 23, 2048, 2),
    Entry("\\BIN\\A.BIN", 23, 30, 5000),
    Entry("\\BIN\\C.BIN", 23, 31, 2048),
    Entry("\\BIN\\E.BIN", 23, 35, 0),
    Entry("\\B.BIN", 22, 40, 100),
    Entry("\\XA\\M.XA", 50, 60, 4096),
};
constexpr std::uint64_t DescriptorsEnd = 18;

SectorOwners Owners() {
    std::vector<const disc::DiscFileEntry*> pointers;
    for (const auto& entry : Entries) pointers.push_back(&entry);
    return SectorOwners(DescriptorsEnd, pointers);
}

struct OwnerCase {
    std::uint64_t sector;
    const char* owner;
};
class OwnerOfTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerOfTest, NamesTheOwner) {
    const SectorOwners owners = Owners();
    const auto answer = owners.OwnerOf(GetParam().sector);
    EXPECT_EQ(OwnerName(*answer.owner), GetParam().owner);
    EXPECT_GT(answer.sameUntil, GetParam().sector);
}

INSTANTIATE_TEST_SUITE_P(
    Sectors, OwnerOfTest,
    ::testing::Values(OwnerCase{0, "system area"}, OwnerCase{15, "system area"}, OwnerCase{16, "volume descriptors"},
                      OwnerCase{17, "volume descriptors"}, OwnerCase{18, "outside any file"}, OwnerCase{22, "directory \\"},
                      OwnerCase{23, "directory \\BIN"}, OwnerCase{30, "\\BIN\\A.BIN"},
                      // C starts inside A and wins there; A has its last sector back.
                      OwnerCase{31, "\\BIN\\C.BIN"}, OwnerCase{32, "\\BIN\\A.BIN"}, OwnerCase{33, "outside any file"},
                      OwnerCase{35, "outside any file"}, OwnerCase{40, "\\B.BIN"}, OwnerCase{41, "outside any file"},
                      OwnerCase{61, "\\XA\\M.XA"}, OwnerCase{62, "outside any file"}));

struct DescriptorCase {
    const char* name;
    std::vector<std::uint8_t> types;  // of the volume descriptors from sector 16 on
    std::uint64_t sectors;            // in the image
    std::uint64_t expectedEnd;
};
class VolumeDescriptorsEndTest : public ::testing::TestWithParam<DescriptorCase> {};

TEST_P(VolumeDescriptorsEndTest, EndsAfterTheTerminator) {
    testing::Bytes image(GetParam().sectors * disc::Sector::RawSize, 0);
    // Descriptors past the end of the image are not written: the image ends first.
    for (std::size_t i = 0; i < GetParam().types.size() && 16 + i < GetParam().sectors; ++i) {
        const std::size_t at = static_cast<std::size_t>(disc::BlockOffset(16 + i));
        image[at] = GetParam().types[i];
        std::copy_n("CD001", 5, image.begin() + static_cast<std::ptrdiff_t>(at + 1));
    }
    testing::MemorySource source(image);
    EXPECT_EQ(VolumeDescriptorsEnd(source), GetParam().expectedEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, VolumeDescriptorsEndTest,
    ::testing::Values(DescriptorCase{"PrimaryThenTerminator", {1, 255}, 40, 18},
                      DescriptorCase{"TerminatorBeforeAnyPrimary", {255, 1}, 40, 17},
                      DescriptorCase{"SupplementaryFirst", {2, 1, 255, 1}, 40, 19},
                      DescriptorCase{"NoTerminator", {1, 2}, 40, 18},
                      DescriptorCase{"NoDescriptor", {}, 40, 16},
                      DescriptorCase{"ImageEndsFirst", {1, 1}, 17, 17},
                      DescriptorCase{"EndlessDescriptors", std::vector<std::uint8_t>(100, 1), 200, 80}),
    [](const auto& info) { return std::string(info.param.name); });

// Three nested files in the root, A[100,200), B[110,150), C[120,130), listed in each order:
// every sector belongs to the latest start that still covers it, whether asked directly or
// reached by following sameUntil from the sector before.
class NestedExtentsTest : public ::testing::TestWithParam<std::vector<int>> {};

TEST_P(NestedExtentsTest, TheLatestStartThatStillCoversWins) {
    const std::vector<disc::DiscFileEntry> files = {Entry("\\A.BIN", 22, 100, 100 * 2048), Entry("\\B.BIN", 22, 110, 40 * 2048),
                                                    Entry("\\C.BIN", 22, 120, 10 * 2048)};
    std::vector<disc::DiscFileEntry> entries = {Entry("\\", 22, 22, 2048, 2)};
    for (const int i : GetParam()) entries.push_back(files[static_cast<std::size_t>(i)]);
    std::vector<const disc::DiscFileEntry*> pointers;
    for (const auto& entry : entries) pointers.push_back(&entry);
    const SectorOwners owners(DescriptorsEnd, pointers);

    const auto expected = [](std::uint64_t sector) -> std::string {
        if (sector >= 120 && sector < 130) return "\\C.BIN";
        if (sector >= 110 && sector < 150) return "\\B.BIN";
        if (sector >= 100 && sector < 200) return "\\A.BIN";
        return "outside any file";
    };
    EXPECT_EQ(OwnerName(*owners.OwnerOf(40 + 100).owner), "\\B.BIN");
    SectorOwners::Answer walked = owners.OwnerOf(95);
    for (std::uint64_t sector = 95; sector < 210; ++sector) {
        if (sector >= walked.sameUntil) walked = owners.OwnerOf(sector);
        EXPECT_EQ(OwnerName(*owners.OwnerOf(sector).owner), expected(sector)) << "sector " << sector;
        EXPECT_EQ(OwnerName(*walked.owner), expected(sector)) << "sector " << sector << ", reached from the one before";
    }
}

INSTANTIATE_TEST_SUITE_P(ListOrders, NestedExtentsTest,
                         ::testing::Values(std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 0}, std::vector<int>{1, 0, 2}));

TEST(SectorOwners, WithoutACatalogueNamesOnlyTheFixedAreas) {
    const SectorOwners owners(DescriptorsEnd);
    EXPECT_EQ(OwnerName(*owners.OwnerOf(5).owner), "system area");
    EXPECT_EQ(OwnerName(*owners.OwnerOf(17).owner), "volume descriptors");
    EXPECT_EQ(OwnerName(*owners.OwnerOf(30).owner), "file unknown");
}

TEST(GroupByOwner, SplitsARunAtEveryOwnerAndGathersEachOwnerOnce) {
    const SectorOwners owners = Owners();
    const std::vector<BadRun> runs = {{29, 5, SectorKind::BadSync}, {40, 1, SectorKind::WrongMode}};
    const auto groups = GroupByOwner(runs, owners);
    ASSERT_EQ(groups.size(), 4u);
    const std::vector<std::tuple<std::string, std::uint64_t, std::uint64_t, std::uint64_t>> expected = {
        {"outside any file", 2, 29, 33}, {"\\BIN\\A.BIN", 2, 30, 32}, {"\\BIN\\C.BIN", 1, 31, 31}, {"\\B.BIN", 1, 40, 40}};
    for (std::size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(std::make_tuple(OwnerName(groups[i].owner), groups[i].sectors, groups[i].first, groups[i].last), expected[i]);
    using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(groups[0].ranges, (Ranges{{29, 29}, {33, 33}}));
    EXPECT_EQ(groups[1].ranges, (Ranges{{30, 30}, {32, 32}}));
    EXPECT_EQ(groups[2].ranges, (Ranges{{31, 31}}));
}

TEST(GroupByOwner, RunsOfOtherKindsSideBySideMakeOneRange) {
    const SectorOwners owners = Owners();
    const std::vector<BadRun> runs = {{60, 1, SectorKind::BadSync}, {61, 1, SectorKind::WrongMode}};
    const auto groups = GroupByOwner(runs, owners);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(OwnerName(groups[0].owner), "\\XA\\M.XA");
    EXPECT_EQ(groups[0].sectors, 2u);
    EXPECT_EQ(groups[0].ranges, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{60, 61}}));
}

} // namespace
} // namespace kitloom::health
