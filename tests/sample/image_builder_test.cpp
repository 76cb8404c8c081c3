#include "sample/image_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "disc/directory_record.h"
#include "disc/raw_image.h"
#include "disc_fixtures.h"

namespace kitloom::sample {
namespace {

namespace At = VolumeDescriptorOffset;
namespace Sector = disc::Sector;
using testing::Bytes;

std::string Text(const Bytes& image, std::size_t at, std::size_t size) {
    return std::string(image.begin() + static_cast<std::ptrdiff_t>(at), image.begin() + static_cast<std::ptrdiff_t>(at + size));
}

TEST(RawImageBuilder, WritesATruthfulVolumeDescriptorAndValidSectors) {
    auto builder = testing::SmallDisc();
    const Bytes image = builder.Build(300);
    ASSERT_EQ(image.size(), 300 * Sector::RawSize);
    EXPECT_TRUE(std::equal(disc::ImageSignature.begin(), disc::ImageSignature.end(), image.begin()));
    const std::size_t pvd = testing::BlockAt(disc::PrimaryVolumeDescriptorSector);
    EXPECT_EQ(image[pvd + At::Type], 1);
    EXPECT_EQ(Text(image, pvd + At::StandardId, 5), "CD001");
    EXPECT_EQ(ReadLe32(image, pvd + At::VolumeSpaceSize), 300u);
    EXPECT_EQ(ReadBe32(image, pvd + At::VolumeSpaceSize + 4), 300u);
    EXPECT_EQ(ReadLe32(image, pvd + At::RootDirectoryRecord + disc::RecordOffset::Body), disc::RootDirectorySector);
    EXPECT_EQ(image[testing::BlockAt(disc::PrimaryVolumeDescriptorSector + 1)], 0xFF);
    EXPECT_TRUE(testing::SectorsFailingCodes(image).empty());
    // Files lie one after another, each in whole sectors.
    const auto tex00 = *builder.Find("\\BIN\\TEX_00.BIN");
    const auto tex01 = *builder.Find("\\BIN\\TEX_01.BIN");
    EXPECT_EQ(tex01.extent, tex00.extent + 3);
    const std::size_t record = tex00.recordOffset - disc::RecordOffset::Body;
    EXPECT_EQ(Text(image, record + disc::RecordOffset::Identifier, 12), "TEX_00.BIN;1");
    // Sector addresses count from 00:02:00.
    EXPECT_EQ(image[disc::SectorOffset(25) + Sector::HeaderOffset + 1], 0x02);
    EXPECT_EQ(image[disc::SectorOffset(25) + Sector::HeaderOffset + 2], 0x25);
}

TEST(RawImageBuilder, NamesTheSystemAndVolumeAsAsked) {
    const std::size_t pvd = testing::BlockAt(disc::PrimaryVolumeDescriptorSector);
    const Bytes standard = RawImageBuilder().Build();
    EXPECT_EQ(Text(standard, pvd + At::SystemId, At::IdSize), "PLAYSTATION" + std::string(21, ' '));
    EXPECT_EQ(Text(standard, pvd + At::VolumeId, At::IdSize), "KITLOOM_TEST" + std::string(20, ' '));
    const Bytes named = RawImageBuilder({.systemId = "SYS", .volumeId = "DISC_ONE"}).Build();
    EXPECT_EQ(Text(named, pvd + At::SystemId, At::IdSize), "SYS" + std::string(29, ' '));
    EXPECT_EQ(Text(named, pvd + At::VolumeId, At::IdSize), "DISC_ONE" + std::string(24, ' '));
}

TEST(RawImageBuilder, WriteToLeavesTheUnusedTailSparse) {
    testing::TempFolder folder;
    auto builder = testing::SmallDisc();
    const std::string path = folder.File("big.bin");
    const std::uint64_t sectors = 200000;  // about 470 MB
    ASSERT_TRUE(builder.WriteTo(path, sectors));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), sectors * Sector::RawSize);
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 16u * 1024 * 1024);
    // Apart from the hole, the file holds what Build gives.
    const std::string small = folder.File("small.bin");
    ASSERT_TRUE(builder.WriteTo(small, 300));
    EXPECT_EQ(testing::ReadBytes(small), builder.Build(300));
}

} // namespace
} // namespace kitloom::sample
