/*
 * Tests writing a source file's bytes over a file already recorded in a disc image, in place and
 * within the room of its extent. The Insert fixture opens the image in memory, writes each source
 * to a temporary file, inserts through the catalogue and re-reads results through a fresh
 * catalogue. The tests check which sectors changed, that every sector still passes its error
 * codes, that both size fields in the record agree, what message is shown on refusal, and that no
 * journal is left. InsertIntoFile reruns refusals against an image file on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "disc/disc_catalogue.h"
#include "disc/edc_ecc.h"
#include "disc/raw_image.h"
#include "disc_fixtures.h"
#include "memory_image_test.h"
#include "support/shown_catalogue.h"
#include "support/read_only_file.h"

namespace kitloom::disc {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::ScriptedPrompts;
namespace fs = std::filesystem;

// The image in memory; the sources on the disk.
class Insert : public testing::SmallDiscTest {
protected:
    // Opens the fixture's before image, the baseline every test compares against.
    void SetUp() override { ASSERT_TRUE(OpenImage(before)); }
    // Writes the bytes to the source path on disk first, since InsertFile reads the file and not
    // memory.
    bool InsertBytes(const std::string& key, const Bytes& bytes) {
        testing::WriteBytes(source, bytes);
        return catalogue.InsertFile(key, source);
    }
    // Reads the file back through a fresh catalogue over a copy of the current image, so only the
    // bytes the insertion wrote can make it match, not state held by catalogue. An empty result
    // also stands for a failed open or extraction.
    Bytes Extracted(const std::string& key) {
        ScriptedPrompts quiet;
        MemoryImageStore copy(Image());
        testing::ShownCatalogue fresh(quiet);
        if (!fresh.Open(copy) || !fresh.ExtractFile(key, folder.File("check.out"))) return {};
        return ReadBytes(folder.File("check.out"));
    }
    // The sectors of a file's data blocks: extent, extent+1, up to blocks-1 past it. The caller
    // supplies the count, for example 3 for 5000 bytes in 2048-byte blocks.
    std::set<std::size_t> SectorsOf(const std::string& key, std::size_t blocks) {
        std::set<std::size_t> sectors;
        const auto placed = *builder.Find(key);
        for (std::size_t b = 0; b < blocks; ++b) sectors.insert(placed.extent + b);
        return sectors;
    }
    // recordOffset is a byte offset into the raw image, so dividing by the raw sector size gives
    // the sector holding the record.
    std::size_t RecordSector(const std::string& key) { return builder.Find(key)->recordOffset / Sector::RawSize; }

    std::string source = folder.File("source.tex");
};

// 5000 bytes over a 5000-byte file: exactly its three data sectors change, and the record's bytes
// up to BodyOffset::Size stay the same because no size changed.
TEST_F(Insert, SameSizeChangesOnlyTheFilesSectorsAndLeavesThemValid) {
    const Bytes replacement = testing::Pattern(5000, 99);
    ASSERT_TRUE(InsertBytes("\\BIN\\TEX_00.BIN", replacement));
    const Bytes after = Image();
    ASSERT_EQ(after.size(), before.size());
    const auto changed = testing::ChangedSectors(before, after);
    EXPECT_EQ(std::set<std::size_t>(changed.begin(), changed.end()), SectorsOf("\\BIN\\TEX_00.BIN", 3));
    EXPECT_TRUE(testing::SectorsFailingCodes(after).empty());
    const std::size_t record = builder.Find("\\BIN\\TEX_00.BIN")->recordOffset;
    EXPECT_TRUE(std::equal(before.begin() + record, before.begin() + record + BodyOffset::Size, after.begin() + record));
    EXPECT_EQ(Extracted("\\BIN\\TEX_00.BIN"), replacement);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(store->HasJournal());
}

// 100 bytes over 5000: the record's size fields change, the first block takes the new bytes, and
// the rest of the first block and the two further blocks keep their old contents.
TEST_F(Insert, SmallerFileRewritesBothSizesAndKeepsTheOldTail) {
    const Bytes replacement = testing::Pattern(100, 42);
    ASSERT_TRUE(InsertBytes("\\BIN\\TEX_00.BIN", replacement));
    const Bytes after = Image();
    const auto placed = *builder.Find("\\BIN\\TEX_00.BIN");
    const Bytes sizes(after.begin() + placed.recordOffset + BodyOffset::DataLengthLE,
                      after.begin() + placed.recordOffset + BodyOffset::RecordingTime);
    // 100 is 0x64: four little-endian bytes, then the same value in four big-endian bytes, filling
    // the span up to RecordingTime.
    EXPECT_EQ(sizes, (Bytes{0x64, 0, 0, 0, 0, 0, 0, 0x64}));
    const std::size_t data = testing::BlockAt(placed.extent);
    EXPECT_TRUE(std::equal(replacement.begin(), replacement.end(), after.begin() + data));
    // The rest of the first block and the two further blocks keep their user data.
    EXPECT_TRUE(std::equal(before.begin() + data + 100, before.begin() + data + Sector::UserDataSize, after.begin() + data + 100));
    for (std::uint32_t b = 1; b < 3; ++b) {
        const std::size_t at = SectorOffset(placed.extent + b);
        EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + at + Sector::RawSize, after.begin() + at));
    }
    // Only two sectors differ: the record's sector and the first data block's sector.
    const auto changed = testing::ChangedSectors(before, after);
    EXPECT_EQ(std::set<std::size_t>(changed.begin(), changed.end()),
              (std::set<std::size_t>{RecordSector("\\BIN\\TEX_00.BIN"), placed.extent}));
    EXPECT_TRUE(testing::SectorsFailingCodes(after).empty());
    EXPECT_EQ(catalogue.FindEntry("\\BIN\\TEX_00.BIN")->record.dataLengthLE, 100u);
    EXPECT_EQ(catalogue.FindEntry("\\BIN\\TEX_00.BIN")->record.dataLengthBE, 100u);
    EXPECT_EQ(Extracted("\\BIN\\TEX_00.BIN"), replacement);
}

// oldSize is the file's current length and the source of its room; fits is whether newSize must be
// accepted.
struct FitCase {
    const char* key;
    std::size_t oldSize;
    std::size_t newSize;
    bool fits;
};
class InsertRoom : public Insert, public ::testing::WithParamInterface<FitCase> {};

// The room is whole blocks: 5000 bytes take 3 blocks, so 6144 bytes fit and 6145 do not; 4096
// takes exactly 2 blocks. An empty file has no blocks, so even 1 byte is refused while 0 bytes are
// accepted, as is shrinking TEX_00 to 0.
TEST_P(InsertRoom, AcceptsWhatFitsTheExtentAndRefusesTheRest) {
    const Bytes replacement = testing::Pattern(GetParam().newSize, 7);
    const bool inserted = InsertBytes(GetParam().key, replacement);
    EXPECT_EQ(inserted, GetParam().fits);
    const Bytes after = Image();
    if (GetParam().fits) {
        EXPECT_EQ(Extracted(GetParam().key), replacement);
        EXPECT_TRUE(testing::SectorsFailingCodes(after).empty());
        EXPECT_TRUE(prompts.shown.empty());
    } else {
        EXPECT_EQ(after, before);
        const std::size_t room = BlocksFor(GetParam().oldSize) * Sector::UserDataSize;
        EXPECT_EQ(prompts.Texts(), std::vector<std::string>{
                                       "The file " + source + " (" + std::to_string(GetParam().newSize) +
                                       " bytes) is larger than the room of " + GetParam().key + " in the image (" +
                                       std::to_string(room) + " bytes). Nothing was written."});
        // On refusal the catalogue's entry keeps the old length, as the image does.
        EXPECT_EQ(catalogue.FindEntry(GetParam().key)->record.dataLengthLE, GetParam().oldSize);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, InsertRoom,
    ::testing::Values(FitCase{"\\BIN\\TEX_00.BIN", 5000, 6144, true}, FitCase{"\\BIN\\TEX_00.BIN", 5000, 6145, false},
                      FitCase{"\\BIN\\TEX_01.BIN", 4096, 4096, true}, FitCase{"\\BIN\\TEX_01.BIN", 4096, 4097, false},
                      FitCase{"\\BIN\\TEX_00.BIN", 5000, 0, true}, FitCase{"\\BIN\\EMPTY.BIN", 0, 1, false},
                      FitCase{"\\BIN\\EMPTY.BIN", 0, 0, true}));

// 4096 bytes over a 4096-byte file fill both blocks exactly; with no size change the record sector
// is not written.
TEST_F(Insert, TwoWholeBlocksLeaveTheRecordAlone) {
    ASSERT_TRUE(InsertBytes("\\BIN\\TEX_01.BIN", testing::Pattern(4096, 8)));
    const auto changed = testing::ChangedSectors(before, Image());
    EXPECT_EQ(std::set<std::size_t>(changed.begin(), changed.end()), SectorsOf("\\BIN\\TEX_01.BIN", 2));
}

// No byte may differ afterwards, so bytes equal to the file's own, here Pattern(5000, 2), cause no
// sector to be rewritten, not even with fresh codes.
TEST_F(Insert, IdenticalBytesChangeNothing) {
    ASSERT_TRUE(InsertBytes("\\BIN\\TEX_00.BIN", testing::Pattern(5000, 2)));
    EXPECT_EQ(Image(), before);
}

// 3000 bytes take two Form 2 sectors. Each must stay Form 2 with valid codes and an unchanged
// header before UserDataOffset.
TEST_F(Insert, Form2SectorsKeepTheirFormAndGetTheirOwnEdc) {
    const Bytes replacement = testing::Pattern(3000, 77);
    ASSERT_TRUE(InsertBytes("\\BIN\\MOVIE.STR", replacement));
    const Bytes after = Image();
    for (const std::size_t sector : SectorsOf("\\BIN\\MOVIE.STR", 2)) {
        const std::size_t at = SectorOffset(sector);
        const ConstRawSector raw(after.data() + at, Sector::RawSize);
        EXPECT_EQ(Mode2FormOf(raw), SectorForm::Form2);
        EXPECT_TRUE(SectorErrorCodesValid(raw));
        EXPECT_TRUE(std::equal(before.begin() + at, before.begin() + at + Sector::UserDataOffset, after.begin() + at));
        // Form 2's user data runs on past the 2048 bytes of a block; that part is not the file's and stays.
        const std::size_t blockEnd = Sector::UserDataOffset + Sector::UserDataSize;
        EXPECT_TRUE(std::equal(before.begin() + at + blockEnd, before.begin() + at + CodeOffset::Form2Edc,
                               after.begin() + at + blockEnd));
    }
    EXPECT_EQ(Extracted("\\BIN\\MOVIE.STR"), replacement);
}

// Mode byte 1 marks TEX_00's second sector as not Mode 2. Its user data still takes bytes 2048 to
// 4095 of the replacement, but everything from Form1Edc to the sector's end keeps its old bytes,
// and no sector may fail its codes afterwards.
TEST_F(Insert, ASectorThatIsNotMode2KeepsItsOldCodes) {
    const std::size_t sector = builder.Find("\\BIN\\TEX_00.BIN")->extent + 1;
    Bytes image = before;
    image[SectorOffset(sector) + Sector::ModeOffset] = 1;
    ASSERT_TRUE(OpenImage(image));
    const Bytes replacement = testing::Pattern(5000, 55);
    ASSERT_TRUE(InsertBytes("\\BIN\\TEX_00.BIN", replacement));
    const Bytes after = Image();
    const std::size_t at = SectorOffset(sector);
    EXPECT_TRUE(std::equal(image.begin() + at + CodeOffset::Form1Edc, image.begin() + at + Sector::RawSize,
                           after.begin() + at + CodeOffset::Form1Edc));
    EXPECT_TRUE(std::equal(replacement.begin() + Sector::UserDataSize, replacement.begin() + 2 * Sector::UserDataSize,
                           after.begin() + at + Sector::UserDataOffset));
    EXPECT_EQ(testing::SectorsFailingCodes(after), std::vector<std::size_t>{});
}

// The key differs from the recorded one only in case, and the lookup treats it as unknown: false,
// no message and no write.
TEST_F(Insert, UnknownKeyGivesFalseSilently) {
    EXPECT_FALSE(InsertBytes("\\BIN\\tex_00.bin", testing::Pattern(10, 1)));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(Image(), before);
}

// A missing source is reported as a read error naming the source path; the image is untouched.
TEST_F(Insert, ReportsAMissingSourceAndChangesNothing) {
    EXPECT_FALSE(catalogue.InsertFile("\\BIN\\TEX_00.BIN", folder.File("absent.tex")));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error reading " + folder.File("absent.tex")});
    EXPECT_EQ(Image(), before);
}

// A folder as source gets the same read error as a missing file.
TEST_F(Insert, ReportsAFolderGivenAsSource) {
    EXPECT_FALSE(catalogue.InsertFile("\\BIN\\TEX_00.BIN", folder.Path().string()));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error reading " + folder.Path().string()});
    EXPECT_EQ(Image(), before);
}

TEST_F(Insert, RefusesToWriteOverADirectory) {
    // \BIN's records would be overwritten, and with them every file below it.
    EXPECT_FALSE(InsertBytes("\\BIN", testing::Pattern(100, 3)));
    // path is the fixture's image path, named in the refusal.
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"\\BIN is a directory, not a file, in " + path + ". Nothing was written."});
    EXPECT_EQ(Image(), before);
}

// Cuts the image 3000 bytes into TEX_00's first block while the file needs three blocks. The
// refusal is a write error, and the shortened image stays as it was.
TEST_F(Insert, RefusesAnExtentBeyondTheImage) {
    Bytes image = before;
    image.resize(SectorOffset(builder.Find("\\BIN\\TEX_00.BIN")->extent) + 3000);
    ASSERT_TRUE(OpenImage(image));
    EXPECT_FALSE(InsertBytes("\\BIN\\TEX_00.BIN", testing::Pattern(5000, 9)));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error writing " + path + "\nThe file \\BIN\\TEX_00.BIN runs past the end of the image. Nothing was written."});
    EXPECT_EQ(Image(), image);
}

TEST_F(Insert, NoRoomIsLargerThanARecordCanHold) {
    // A record of 4 GiB less one byte: its room ends there, not at the end of its last block,
    // or a source of 4 GiB would fit and be recorded as 0 bytes.
    Bytes image = before;
    const std::size_t record = builder.Find("\\BIN\\TEX_00.BIN")->recordOffset;
    // Sets both size fields to UINT32_MAX so the catalogue reads a 4294967295-byte file.
    WriteLe32(image, record + BodyOffset::DataLengthLE, UINT32_MAX);
    WriteBe32(image, record + BodyOffset::DataLengthBE, UINT32_MAX);
    ASSERT_TRUE(OpenImage(image));
    // An empty source then extended to 2^32 bytes without writing its contents: one byte more than
    // the record can hold.
    testing::WriteBytes(source, {});
    fs::resize_file(source, std::uint64_t{UINT32_MAX} + 1);
    const auto inserted = catalogue.Insert("\\BIN\\TEX_00.BIN", source, source);
    ASSERT_FALSE(inserted);
    // refused marks a refusal of the request, as against a failure to read or write; the message
    // gives the room as 4294967295 bytes.
    EXPECT_TRUE(inserted.error().refused);
    EXPECT_EQ(inserted.error().error.Id(), messages::StringId::InsertLargerThanRoom);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"The file " + source +
                                                        " (4294967296 bytes) is larger than the room of "
                                                        "\\BIN\\TEX_00.BIN in the image (4294967295 bytes). "
                                                        "Nothing was written."});
    EXPECT_EQ(Image(), image);
}

// The same insertion through an image file gives the same bytes and entry as in memory.
// A change of several files: one journal, all or nothing.
TEST_F(Insert, ManyFilesChangeInOneGoWithFreshCodesAndBothSizes) {
    const Bytes tex00 = testing::Pattern(2048, 40), tex01 = testing::Pattern(6000, 41), tex02 = testing::Pattern(90, 42);
    const std::vector<FileReplacement> files{{"\\BIN\\TEX_00.BIN", tex00, "a"},
                                             {"\\BIN\\TEX_01.BIN", tex01, "b"},
                                             {"\\BIN\\TEX_02.BIN", tex02, "c"}};
    // TEX_01's 6000 bytes exceed its 4096-byte room, so the whole batch is refused and not even
    // TEX_00 or TEX_02 is written.
    ASSERT_FALSE(catalogue.Core().Replace(files).has_value()) << "TEX_01 has room for 4096 bytes only";
    EXPECT_EQ(Image(), before);

    const std::vector<FileReplacement> fitting{{"\\BIN\\TEX_00.BIN", tex00, "a"},
                                               {"\\BIN\\TEX_01.BIN", testing::Pattern(4000, 41), "b"},
                                               {"\\BIN\\TEX_02.BIN", tex02, "c"}};
    ASSERT_TRUE(catalogue.Core().Replace(fitting).has_value());
    EXPECT_TRUE(testing::SectorsFailingCodes(Image()).empty());
    EXPECT_EQ(Extracted("\\BIN\\TEX_00.BIN"), tex00);
    EXPECT_EQ(Extracted("\\BIN\\TEX_01.BIN"), testing::Pattern(4000, 41));
    EXPECT_EQ(Extracted("\\BIN\\TEX_02.BIN"), tex02);
    // Each record's little-endian and big-endian size fields must both equal the catalogue's
    // length, so both were rewritten together.
    for (const char* key : {"\\BIN\\TEX_00.BIN", "\\BIN\\TEX_01.BIN", "\\BIN\\TEX_02.BIN"}) {
        const std::size_t record = builder.Find(key)->recordOffset;
        const DiscFileEntry* entry = catalogue.FindEntry(key);
        EXPECT_EQ(ReadLe32(Image(), record + BodyOffset::DataLengthLE), entry->record.dataLengthLE) << key;
        EXPECT_EQ(ReadBe32(Image(), record + BodyOffset::DataLengthBE), entry->record.dataLengthLE) << key;
    }
    EXPECT_FALSE(store->HasJournal());
}

TEST_F(Insert, ARefusedChangeOfManyNamesEveryFileAtFaultAndWritesNothing) {
    // first.tex is too large for TEX_00's 6144-byte room, \BIN is a directory, and last.tex's 2049
    // bytes exceed TEX_02's room; only fine.tex fits.
    const std::vector<FileReplacement> files{{"\\BIN\\TEX_00.BIN", testing::Pattern(7000, 1), "first.tex"},
                                             {"\\BIN\\TEX_01.BIN", testing::Pattern(100, 2), "fine.tex"},
                                             {"\\BIN", testing::Pattern(10, 3), "folder.tex"},
                                             {"\\BIN\\TEX_02.BIN", testing::Pattern(2049, 4), "last.tex"}};
    const auto replaced = catalogue.Core().Replace(files);
    ASSERT_FALSE(replaced);
    EXPECT_TRUE(replaced.error().refused);
    // The error's Id is the first fault found; the others are carried inside it and checked with
    // Has.
    EXPECT_EQ(replaced.error().error.Id(), messages::StringId::InsertLargerThanRoom);
    EXPECT_TRUE(replaced.error().error.Has(messages::StringId::InsertOverDirectory));
    EXPECT_TRUE(replaced.error().error.Has(messages::StringId::NothingWritten));
    const std::string text = replaced.error().error.Text();
    // Every file at fault is named in the text, and the one that fits is not.
    for (const char* named : {"first.tex", "\\BIN is a directory", "last.tex"}) EXPECT_NE(text.find(named), std::string::npos) << named;
    EXPECT_EQ(text.find("fine.tex"), std::string::npos);
    EXPECT_EQ(Image(), before);
    EXPECT_FALSE(store->HasJournal());
}

TEST_F(Insert, AChangeBeyondTheJournalBoundIsRefusedBeforeAnyWrite) {
    const std::vector<FileReplacement> files{{"\\BIN\\TEX_00.BIN", testing::Pattern(5000, 1), "a"},
                                             {"\\BIN\\TEX_01.BIN", testing::Pattern(4000, 2), "b"}};
    // Five blocks and two record sectors of originals: 7 pieces of 2364 bytes.
    const auto refused = catalogue.Core().Replace(files, 7 * 2364 - 1);
    // The bound is in bytes of journal: one byte short of the seven pieces is refused with
    // ChangeTooLarge before anything is written, and the exact size is accepted.
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().refused);
    EXPECT_EQ(refused.error().error.Id(), messages::StringId::ChangeTooLarge);
    EXPECT_EQ(Image(), before);
    EXPECT_TRUE(catalogue.Core().Replace(files, 7 * 2364).has_value());
}

// Runs the same three insertions, 6144, 5000 and 100 bytes, into an image file and into the memory
// image. After each round the file's bytes and the catalogue's record must match the memory side,
// and no journal file may be left beside the image.
TEST_F(Insert, AnImageFileChangesAsMemoryDoes) {
    const std::string file = folder.Write("disc.bin", before);
    ScriptedPrompts quiet;
    testing::ShownCatalogue onFile(quiet);
    ASSERT_TRUE(onFile.Open(file));
    for (const std::size_t size : {6144u, 5000u, 100u}) {
        testing::WriteBytes(source, testing::Pattern(size, 61));
        ASSERT_TRUE(onFile.InsertFile("\\BIN\\TEX_00.BIN", source)) << ::testing::PrintToString(quiet.Texts());
        ASSERT_TRUE(catalogue.InsertFile("\\BIN\\TEX_00.BIN", source));
        EXPECT_EQ(ReadBytes(file), Image()) << size;
        EXPECT_EQ(onFile.FindEntry("\\BIN\\TEX_00.BIN")->record, catalogue.FindEntry("\\BIN\\TEX_00.BIN")->record);
    }
    EXPECT_FALSE(fs::exists(JournalPath(file)));
    EXPECT_TRUE(quiet.shown.empty());
    EXPECT_TRUE(prompts.shown.empty());
}

// The image on the disk: the file layer's refusals.
class InsertIntoFile : public Insert {
protected:
    // The base SetUp opens the memory image first; reopening the catalogue on the file makes later
    // insertions go to the disk.
    void SetUp() override {
        Insert::SetUp();
        ASSERT_TRUE(catalogue.Open(file));
    }
    std::string file = folder.Write("disc.bin", testing::SmallDisc().Build());
};

// Skipped where the file cannot be made read-only. Opening it for writing fails as a read error
// naming the image, and its bytes stay those of before.
TEST_F(InsertIntoFile, ReportsAReadOnlyImageAndChangesNothing) {
    const testing::ReadOnlyFile readOnly(file);
    if (!readOnly.Active()) GTEST_SKIP() << readOnly.WhyNot();
    EXPECT_FALSE(InsertBytes("\\BIN\\TEX_00.BIN", testing::Pattern(5000, 9)));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error reading " + file});
    EXPECT_EQ(ReadBytes(file), before);
}

// With the image deleted after opening, insertion fails as a read error and must not create the
// file again.
TEST_F(InsertIntoFile, ReportsAnImageThatWentAway) {
    fs::remove(file);
    EXPECT_FALSE(InsertBytes("\\BIN\\TEX_00.BIN", testing::Pattern(5000, 9)));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error reading " + file});
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace kitloom::disc
