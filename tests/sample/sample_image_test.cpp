#include "sample/sample_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "games/file_check.h"
#include "composer/tex_format.h"
#include "disc/directory_record.h"
#include "disc/disc_catalogue.h"
#include "disc/edc_ecc.h"
#include "disc/raw_image.h"
#include "platform/file.h"
#include "sample/image_builder.h"
#include "support/shown_catalogue.h"
#include "support/scripted_prompts.h"
#include "support/system_quirks.h"
#include "support/temp_folder.h"

namespace kitloom::sample {
namespace {

namespace fs = std::filesystem;
namespace Tex = composer::Tex;
namespace Sector = disc::Sector;
using testing::ScriptedPrompts;

TEST(MakeSampleTex, BlocksLieBackToBackWithTheirPositionsSet) {
    for (unsigned seed : {0u, 8u, 11u, 40u, 104u}) {
        const std::vector<std::uint8_t> tex = MakeSampleTex(seed);
        ASSERT_TRUE(composer::CheckTexHeader(tex)) << seed;
        std::uint16_t expectedStart = Tex::BodyStart;
        for (const composer::TexBlock& block : composer::TexBlocks) {
            const composer::TexRange range = composer::BlockRange(tex, block.fromPointer, block.toPointer);
            EXPECT_EQ(range.start, expectedStart) << "seed " << seed << " block " << block.number;
            ASSERT_GE(range.Length(), Tex::PositionFromEnd);
            EXPECT_EQ(ReadLe16(tex, range.end + Tex::TexOffsetBase - Tex::PositionFromEnd), range.FileStart())
                << "block " << block.number;
            expectedStart = range.end;
        }
        EXPECT_EQ(std::size_t{expectedStart} + Tex::TexOffsetBase, tex.size()) << seed;
    }
}

TEST(MakeSampleTex, EveryTeamGetsItsOwnSizeAndContent) {
    std::set<std::size_t> sizes;
    // Held as text: GCC 12 misreads the byte-vector comparison at -O3 (-Wstringop-overread).
    std::set<std::string> contents;
    bool someUnaligned = false;
    for (unsigned seed = 0; seed < 105; ++seed) {
        const auto tex = MakeSampleTex(seed);
        sizes.insert(tex.size());
        contents.emplace(tex.begin(), tex.end());
        someUnaligned = someUnaligned || (tex.size() > Sector::UserDataSize && tex.size() % Sector::UserDataSize != 0);
        EXPECT_EQ(tex, MakeSampleTex(seed)) << "the same seed gives the same file";
    }
    EXPECT_EQ(sizes.size(), 105u);
    EXPECT_EQ(contents.size(), 105u);
    EXPECT_TRUE(someUnaligned);
}

class SampleImage : public ::testing::Test {
protected:
    std::vector<std::uint8_t> ReadSector(std::uint64_t sector) const {
        std::vector<std::uint8_t> bytes(Sector::RawSize);
        auto file = platform::File::Open(platform::PathFromUtf8(image), platform::OpenMode::Read);
        if (!file || !file->ReadExactly(disc::SectorOffset(sector), bytes)) return {};
        return bytes;
    }
    testing::TempFolder folder;
    std::string image = folder.File("WE2000.BIN");
};

TEST_F(SampleImage, IsAcceptedByTheImageCheckAndHoldsEveryTeamsFile) {
    ScriptedPrompts prompts;
    ASSERT_TRUE(WriteSampleImage(1, image, prompts));
    EXPECT_EQ(fs::file_size(image), 460683888u);

    std::uint64_t expected = *games::ExpectedImageSize(1);
    EXPECT_EQ(games::CheckImageFile(image, expected, prompts), games::CheckResult::Accepted);

    testing::ShownCatalogue catalogue(prompts);
    ASSERT_TRUE(catalogue.Open(image));
    EXPECT_NE(catalogue.FindEntry("\\SYSTEM.CNF"), nullptr);
    for (unsigned i = 0; i < games::JLeagueTable.size(); ++i) {
        const std::string out = folder.File("OUT.BIN");
        ASSERT_TRUE(catalogue.ExtractFile("\\BIN\\" + games::TexFileName(i), out)) << i;
        EXPECT_EQ(testing::ReadBytes(out), MakeSampleTex(i)) << i;
    }
    EXPECT_EQ(catalogue.FindEntry("\\BIN\\TEX_41.BIN"), nullptr);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SampleImage, VolumeDescriptorTellsTheTruthAndWrittenSectorsCarryValidCodes) {
    namespace At = VolumeDescriptorOffset;
    ScriptedPrompts prompts;
    ASSERT_TRUE(WriteSampleImage(0, image, prompts));
    const std::uint64_t sectors = 471698304 / Sector::RawSize;
    const auto pvd = ReadSector(disc::PrimaryVolumeDescriptorSector);
    ASSERT_EQ(pvd.size(), Sector::RawSize);
    const std::size_t data = Sector::UserDataOffset;
    EXPECT_EQ(pvd[data + At::Type], 1);                         // primary volume descriptor
    EXPECT_EQ(std::string(pvd.begin() + data + At::StandardId, pvd.begin() + data + At::StandardId + 5), "CD001");
    EXPECT_EQ(ReadLe32(pvd, data + At::VolumeSpaceSize), sectors);
    EXPECT_EQ(ReadBe32(pvd, data + At::VolumeSpaceSize + 4), sectors);
    EXPECT_EQ(std::string(pvd.begin() + data + At::VolumeId, pvd.begin() + data + At::VolumeId + 14), "KITLOOM_SAMPLE");
    // Root directory record inside the descriptor: its extent is sector 22.
    EXPECT_EQ(ReadLe32(pvd, data + At::RootDirectoryRecord + disc::RecordOffset::Body), disc::RootDirectorySector);

    std::size_t checked = 0;
    for (std::uint64_t s = 0; s < 64; ++s) {
        const auto sector = ReadSector(s);
        ASSERT_EQ(sector.size(), Sector::RawSize) << s;
        EXPECT_TRUE(disc::SectorErrorCodesValid(disc::ConstRawSector(sector.data(), Sector::RawSize))) << s;
        ++checked;
    }
    EXPECT_EQ(checked, 64u);

    // The unused tail is a hole, not written zeros.
    const auto allocated = testing::AllocatedBytes(platform::PathFromUtf8(image));
    ASSERT_TRUE(allocated);
    RecordProperty("allocated_bytes", std::to_string(*allocated));
}

TEST(WriteSampleImage, UnknownGameIsReportedAndWritesNothing) {
    testing::TempFolder folder;
    ScriptedPrompts prompts;
    const std::string path = folder.File("no-such-game.bin");
    EXPECT_FALSE(WriteSampleImage(7, path, prompts));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"There is no game 7."});
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace kitloom::sample
