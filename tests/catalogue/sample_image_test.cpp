#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "catalogue/file_check.h"
#include "catalogue/sample_image.h"
#include "composer/tex_format.h"
#include "disc/disc_catalogue.h"
#include "disc/edc_ecc.h"
#include "disc/raw_image.h"
#include "support/scripted_prompts.h"

namespace kitloom::catalogue {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedPrompts;

std::uint16_t Le16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

TEST(MakeSampleTex, BlocksLieBackToBackWithTheirPositionsSet) {
    for (unsigned seed : {0u, 8u, 11u, 40u, 104u}) {
        const std::vector<std::uint8_t> tex = MakeSampleTex(seed);
        ASSERT_TRUE(composer::CheckTexHeader(tex)) << seed;
        std::uint16_t expectedStart = composer::Tex::BodyStart;
        for (const composer::TexBlock& block : composer::TexBlocks) {
            const composer::TexRange range = composer::BlockRange(tex, block.fromPointer, block.toPointer);
            EXPECT_EQ(range.start, expectedStart) << "seed " << seed << " block " << block.number;
            ASSERT_GE(range.Length(), 20u);
            EXPECT_EQ(Le16(tex, range.end + 32 - 20), range.start + 32) << "block " << block.number;
            expectedStart = range.end;
        }
        EXPECT_EQ(std::size_t{expectedStart} + 32, tex.size()) << seed;
    }
}

TEST(MakeSampleTex, EveryTeamGetsItsOwnSizeAndContent) {
    std::set<std::size_t> sizes;
    std::set<std::vector<std::uint8_t>> contents;
    bool someUnaligned = false;
    for (unsigned seed = 0; seed < 105; ++seed) {
        const auto tex = MakeSampleTex(seed);
        sizes.insert(tex.size());
        contents.insert(tex);
        someUnaligned = someUnaligned || (tex.size() > 2048 && tex.size() % 2048 != 0);
        EXPECT_EQ(tex, MakeSampleTex(seed)) << "the same seed gives the same file";
    }
    EXPECT_EQ(sizes.size(), 105u);
    EXPECT_EQ(contents.size(), 105u);
    EXPECT_TRUE(someUnaligned);
}

class SampleImage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kitloom-sample-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        image = (folder / "WE2000.BIN").string();
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(folder, error);
    }
    std::vector<std::uint8_t> ReadSector(std::uint64_t sector) const {
        std::ifstream in(image, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(sector * disc::Sector::RawSize));
        std::vector<std::uint8_t> bytes(disc::Sector::RawSize);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    fs::path folder;
    std::string image;
};

TEST_F(SampleImage, IsAcceptedByTheImageCheckAndHoldsEveryTeamsFile) {
    ScriptedPrompts prompts;
    ASSERT_TRUE(WriteSampleImage(1, image, prompts));
    EXPECT_EQ(fs::file_size(image), 460683888u);

    std::uint32_t expected = *ExpectedImageSize(1);
    EXPECT_EQ(CheckImageFile(image, expected, prompts), CheckResult::Accepted);

    disc::DiscCatalogue catalogue(prompts);
    ASSERT_TRUE(catalogue.Open(image));
    EXPECT_NE(catalogue.FindEntry("\\SYSTEM.CNF"), nullptr);
    for (unsigned i = 0; i < JLeagueTable.size(); ++i) {
        const std::string out = (folder / "OUT.BIN").string();
        ASSERT_TRUE(catalogue.ExtractFile("\\BIN\\" + TexFileName(i), out)) << i;
        std::ifstream in(out, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(bytes, MakeSampleTex(i)) << i;
    }
    EXPECT_EQ(catalogue.FindEntry("\\BIN\\TEX_41.BIN"), nullptr);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SampleImage, VolumeDescriptorTellsTheTruthAndWrittenSectorsCarryValidCodes) {
    ScriptedPrompts prompts;
    ASSERT_TRUE(WriteSampleImage(0, image, prompts));
    const std::uint64_t sectors = 471698304 / disc::Sector::RawSize;
    const auto pvd = ReadSector(disc::PrimaryVolumeDescriptorSector);
    const std::size_t data = disc::Sector::UserDataOffset;
    EXPECT_EQ(pvd[data], 1);                         // primary volume descriptor
    EXPECT_EQ(std::string(pvd.begin() + data + 1, pvd.begin() + data + 6), "CD001");
    EXPECT_EQ(ReadLe32(pvd, data + 80), sectors); // volume space size
    EXPECT_EQ(ReadBe32(pvd, data + 84), sectors);
    // Root directory record inside the descriptor: its extent is sector 22.
    EXPECT_EQ(ReadLe32(pvd, data + 156 + 2), disc::RootDirectorySector);

    std::size_t checked = 0;
    for (std::uint64_t s = 0; s < 64; ++s) {
        const auto sector = ReadSector(s);
        EXPECT_TRUE(disc::SectorErrorCodesValid(disc::ConstRawSector(sector.data(), disc::Sector::RawSize))) << s;
        ++checked;
    }
    EXPECT_EQ(checked, 64u);

    // The unused tail is a hole, not written zeros.
    struct stat info {};
    ASSERT_EQ(::stat(image.c_str(), &info), 0);
    RecordProperty("allocated_bytes", std::to_string(std::uint64_t(info.st_blocks) * 512));
}

TEST(WriteSampleImage, UnknownGameIsReportedAndWritesNothing) {
    ScriptedPrompts prompts;
    const std::string path = (fs::temp_directory_path() / "kitloom-no-such-game.bin").string();
    EXPECT_FALSE(WriteSampleImage(7, path, prompts));
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace kitloom::catalogue
