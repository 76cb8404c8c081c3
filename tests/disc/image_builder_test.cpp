#include "disc/image_builder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "disc/raw_image.h"
#include "disc_fixtures.h"

namespace kitloom::disc {
namespace {

using testing::Bytes;

TEST(RawImageBuilder, WritesATruthfulVolumeDescriptorAndValidSectors) {
    auto builder = testing::SmallDisc();
    const Bytes image = builder.Build(300);
    ASSERT_EQ(image.size(), 300 * Sector::RawSize);
    EXPECT_TRUE(std::equal(ImageSignature.begin(), ImageSignature.end(), image.begin()));
    const std::size_t pvd = testing::BlockAt(PrimaryVolumeDescriptorSector);
    EXPECT_EQ(image[pvd], 1);
    EXPECT_EQ(std::string(image.begin() + pvd + 1, image.begin() + pvd + 6), "CD001");
    EXPECT_EQ(ReadLe32(image, pvd + 80), 300u);
    EXPECT_EQ(ReadBe32(image, pvd + 84), 300u);
    EXPECT_EQ(ReadLe32(image, pvd + 156 + 2), RootDirectorySector);
    EXPECT_EQ(image[testing::BlockAt(PrimaryVolumeDescriptorSector + 1)], 0xFF);
    EXPECT_TRUE(testing::SectorsFailingCodes(image).empty());
    // Files lie one after another, each in whole sectors.
    const auto tex00 = *builder.Find("\\BIN\\TEX_00.BIN");
    const auto tex01 = *builder.Find("\\BIN\\TEX_01.BIN");
    EXPECT_EQ(tex01.extent, tex00.extent + 3);
    EXPECT_TRUE(std::equal(image.begin() + static_cast<std::ptrdiff_t>(tex00.recordOffset) - 2 + 33,
                           image.begin() + static_cast<std::ptrdiff_t>(tex00.recordOffset) - 2 + 33 + 12,
                           std::string("TEX_00.BIN;1").begin()));
    // Sector addresses count from 00:02:00.
    EXPECT_EQ(image[25 * Sector::RawSize + 13], 0x02);
    EXPECT_EQ(image[25 * Sector::RawSize + 14], 0x25);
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
}

} // namespace
} // namespace kitloom::disc
