#include <gtest/gtest.h>

#include <filesystem>

#include "disc/disc_catalogue.h"
#include "disc/raw_image.h"
#include "disc_fixtures.h"
#include "memory_image_test.h"
#include "platform/file.h"
#include "support/write_failure.h"

namespace kitloom::disc {
namespace {

using testing::Bytes;
using testing::ReadBytes;
namespace fs = std::filesystem;

// The image in memory, changed by a test before it is opened; the extracted file on the disk.
class Extract : public testing::SmallDiscTest {
protected:
    Bytes image = before;
    std::string out = folder.File("out.tex");
};

struct FileCase {
    const char* key;
    std::size_t size;
    std::uint8_t seed;
};
class ExtractSizes : public Extract, public ::testing::WithParamInterface<FileCase> {};

TEST_P(ExtractSizes, CopiesExactlyTheFilesBytes) {
    ASSERT_TRUE(OpenImage(image));
    // An older, longer file in the way is replaced, not overwritten in part.
    testing::WriteBytes(out, Bytes(9000, 0xEE));
    ASSERT_TRUE(catalogue.ExtractFile(GetParam().key, out));
    EXPECT_EQ(ReadBytes(out), testing::Pattern(GetParam().size, GetParam().seed));
    EXPECT_TRUE(prompts.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Files, ExtractSizes,
                         ::testing::Values(FileCase{"\\BIN\\EMPTY.BIN", 0, 0}, FileCase{"\\BIN\\TEX_02.BIN", 100, 5},
                                           FileCase{"\\BIN\\TEX_01.BIN", 4096, 3},
                                           // Two whole blocks and 904 bytes; no framing in between.
                                           FileCase{"\\BIN\\TEX_00.BIN", 5000, 2},
                                           // The user data at byte 24 of Form 2 sectors.
                                           FileCase{"\\BIN\\MOVIE.STR", 3000, 4}));

TEST_F(Extract, EmptyFileIsCreated) {
    ASSERT_TRUE(OpenImage(image));
    ASSERT_TRUE(catalogue.ExtractFile("\\BIN\\EMPTY.BIN", out));
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::file_size(out), 0u);
}

TEST_F(Extract, UnknownKeysGiveFalseSilentlyAndWriteNothing) {
    ASSERT_TRUE(OpenImage(image));
    for (const char* key : {"\\bin\\tex_00.bin", "\\BIN\\TEX_00.BIN;1", "\\BIN\\TEX_99.BIN"}) {
        EXPECT_FALSE(catalogue.ExtractFile(key, out)) << key;
    }
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Extract, AnUnopenedCatalogueFindsNothing) {
    EXPECT_FALSE(catalogue.ExtractFile("\\BIN\\TEX_00.BIN", out));
    EXPECT_FALSE(fs::exists(out));
}

struct BrokenExtent {
    const char* name;
    std::uint32_t extent;  // 0: keep
    std::uint32_t size;    // 0: keep
    std::size_t cutImageBy;
};
class ExtractBroken : public Extract, public ::testing::WithParamInterface<BrokenExtent> {};

TEST_P(ExtractBroken, FailsClearlyAndCreatesNoFile) {
    const auto placed = *builder.Find("\\BIN\\TEX_02.BIN");
    if (GetParam().extent) {
        WriteLe32(image, placed.recordOffset + BodyOffset::ExtentLocationLE, GetParam().extent);
        WriteBe32(image, placed.recordOffset + BodyOffset::ExtentLocationBE, GetParam().extent);
    }
    if (GetParam().size) {
        WriteLe32(image, placed.recordOffset + BodyOffset::DataLengthLE, GetParam().size);
        WriteBe32(image, placed.recordOffset + BodyOffset::DataLengthBE, GetParam().size);
    }
    testing::RegenerateAllCodes(image);
    image.resize(image.size() - GetParam().cutImageBy);
    ASSERT_TRUE(OpenImage(image));
    EXPECT_FALSE(catalogue.ExtractFile("\\BIN\\TEX_02.BIN", out));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Error Reading In BIN Image File " + path +
                                         "\nThe file \\BIN\\TEX_02.BIN runs past the end of the image.");
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    Records, ExtractBroken,
    ::testing::Values(BrokenExtent{"ExtentPastTheEnd", 100000, 0, 0}, BrokenExtent{"HugeExtent", 0xFFFFFFFF, 0, 0},
                      BrokenExtent{"SizeAllOnes", 0, 0xFFFFFFFF, 0},
                      // The last file is TEX_02 (100 bytes, one sector); cut into its user data.
                      BrokenExtent{"TruncatedImage", 0, 0, Sector::RawSize - Sector::UserDataOffset - 99},
                      BrokenExtent{"SecondBlockMissing", 0, 2049, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Extract, TheLastFileEndingWithinItsSectorIsEnough) {
    // An image cut right after the last user data byte still holds the whole file.
    image.resize(image.size() - (Sector::RawSize - Sector::UserDataOffset - 100));
    ASSERT_TRUE(OpenImage(image));
    ASSERT_TRUE(catalogue.ExtractFile("\\BIN\\TEX_02.BIN", out));
    EXPECT_EQ(ReadBytes(out), testing::Pattern(100, 5));
}

TEST_F(Extract, ReportsAnOutputThatCannotBeCreated) {
    ASSERT_TRUE(OpenImage(image));
    const std::string badOut = folder.File("no-such-folder/out.tex");
    EXPECT_FALSE(catalogue.ExtractFile("\\BIN\\TEX_00.BIN", badOut));
    // The system's reason follows on a line of its own.
    ASSERT_EQ(prompts.Texts().size(), 1u);
    const std::string told = prompts.Texts()[0];
    EXPECT_EQ(told.rfind("Error writing " + badOut + "\n", 0), 0u) << told;
    EXPECT_GT(told.size(), ("Error writing " + badOut + "\n").size()) << told;
}

TEST_F(Extract, AFailedWriteKeepsTheOutputThatWasThere) {
    ASSERT_TRUE(OpenImage(image));
    const Bytes old(50, 0xEE);
    testing::WriteBytes(out, old);
    {
        // No file may grow past 100 bytes (on Windows: the old output is held open unshared).
        const testing::BlockedReplacement blocked(platform::PathFromUtf8(out), 100);
        ASSERT_TRUE(blocked.Active());
        EXPECT_FALSE(catalogue.ExtractFile("\\BIN\\TEX_00.BIN", out));
    }
    EXPECT_EQ(ReadBytes(out), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), {}), 1) << "temporary file left";
    ASSERT_EQ(prompts.Texts().size(), 1u);
    EXPECT_EQ(prompts.Texts()[0].rfind("Error writing " + out + "\n", 0), 0u) << prompts.Texts()[0];
}

TEST_F(Extract, ADirectoryIsRefusedAndNothingIsWritten) {
    ASSERT_TRUE(OpenImage(image));
    ASSERT_NE(catalogue.FindEntry("\\BIN"), nullptr);
    // \BIN and the parent record (\x01) inside it, which names the root.
    for (const char* key : {"\\BIN", "\\BIN\\\x01"}) {
        prompts.shown.clear();
        ASSERT_NE(catalogue.FindEntry(key), nullptr) << ReadableKey(key);
        EXPECT_FALSE(catalogue.ExtractFile(key, out)) << ReadableKey(key);
        ASSERT_EQ(prompts.Texts().size(), 1u);
        EXPECT_NE(prompts.Texts()[0].find(ReadableKey(key) + " is a directory, not a file, in "), std::string::npos)
            << prompts.Texts()[0];
        EXPECT_NE(prompts.Texts()[0].find("Nothing was written."), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(Extract, ReportsAnImageFileThatWentAway) {
    const std::string file = folder.Write("disc.bin", image);
    ASSERT_TRUE(catalogue.Open(file));
    fs::remove(file);
    EXPECT_FALSE(catalogue.ExtractFile("\\BIN\\TEX_00.BIN", out));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error Reading In BIN Image File " + file});
    EXPECT_FALSE(fs::exists(out));
}

// A catalogue over an image its caller holds open and locked (verify's and repair's scan)
// reads the same tree, and only reads it: it neither extracts nor inserts.
TEST_F(Extract, AHeldImageGivesTheSameTreeAndNothingElse) {
    ASSERT_TRUE(OpenImage(image));
    store.emplace(image, path);
    const auto held = store->OpenImage(ImageAccess::Read);
    ASSERT_TRUE(held);
    DiscCatalogue onHeld;
    ASSERT_TRUE(onHeld.OpenHeld(*held, path).has_value());
    ASSERT_EQ(onHeld.Entries().size(), catalogue.Entries().size());
    for (std::size_t i = 0; i < onHeld.Entries().size(); ++i)
        EXPECT_EQ(onHeld.Entries()[i]->path, catalogue.Entries()[i]->path);
    EXPECT_TRUE(onHeld.Problems().empty());

    EXPECT_FALSE(onHeld.ExtractFile("\\BIN\\TEX_00.BIN", out).has_value());
    EXPECT_FALSE(fs::exists(out));
    const std::vector<FileReplacement> files{{"\\BIN\\TEX_00.BIN", testing::Pattern(10, 1), "a"}};
    EXPECT_FALSE(onHeld.Replace(files).has_value());
    EXPECT_EQ(store->Image(), before);

    Bytes broken = before;
    broken[15] = 1;
    disc::MemoryImageStore brokenStore(broken, path);
    const auto brokenImage = brokenStore.OpenImage(ImageAccess::Read);
    const auto refused = DiscCatalogue().OpenHeld(*brokenImage, path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Id(), messages::StringId::NotRawImage);
}

} // namespace
} // namespace kitloom::disc
