#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "disc/disc_catalogue.h"
#include "disc/raw_image.h"
#include "disc_fixtures.h"
#include "memory_image_test.h"
#include "support/shown_catalogue.h"
#include "support/directory_record_bytes.h"

namespace kitloom::disc {
namespace {

using sample::RawImageBuilder;
using testing::EncodeDirectoryRecord;
using testing::RecordFields;
using testing::Bytes;
using testing::TempFolder;

std::vector<std::string> Keys(const testing::ShownCatalogue& catalogue) {
    std::vector<std::string> keys;
    for (const DiscFileEntry* entry : catalogue.Entries()) keys.push_back(entry->path);
    return keys;
}

class DirectoryWalk : public testing::MemoryImageTest {};

TEST_F(DirectoryWalk, CataloguesEveryRecordInBucketOrder) {
    auto builder = testing::SmallDisc();
    ASSERT_TRUE(OpenImage(builder.Build()));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(catalogue.Problems().empty());
    // Discovery order: the root (22) with a descent into \BIN (23), then the root's walk
    // reads on into sector 23 and catalogues BIN's records a second time under the root.
    // Indices 0-15 share bucket 0 and 16-19 bucket 1; each chain starts with its newest.
    const std::vector<std::string> discovered = {
        "\\",           "\\\x01",         "\\SYSTEM.C",       "\\BIN",           "\\BIN\\",
        "\\BIN\\\x01",  "\\BIN\\TEX_00.BIN", "\\BIN\\TEX_01.BIN", "\\BIN\\EMPTY.BIN", "\\BIN\\MOVIE.STR",
        "\\BIN\\TEX_02.BIN", "\\HIDDEN.DAT;1", "\\ODD.DAT;1",    "\\",              "\\\x01",
        "\\TEX_00.BIN", "\\TEX_01.BIN",   "\\EMPTY.BIN",      "\\MOVIE.STR",     "\\TEX_02.BIN"};
    std::vector<std::string> expected;
    for (int k = 15; k >= 0; --k) expected.push_back(discovered[static_cast<std::size_t>(k)]);
    for (int k = 19; k >= 16; --k) expected.push_back(discovered[static_cast<std::size_t>(k)]);
    EXPECT_EQ(Keys(catalogue), expected);
}

TEST_F(DirectoryWalk, EntriesCarryTheRecordPositionAndBody) {
    auto builder = testing::SmallDisc();
    const Bytes image = builder.Build();
    ASSERT_TRUE(OpenImage(image));
    const auto placed = builder.Find("\\BIN\\TEX_00.BIN");
    const DiscFileEntry* entry = catalogue.FindEntry("\\BIN\\TEX_00.BIN");
    ASSERT_TRUE(entry && placed);
    EXPECT_EQ(entry->recordOffset, placed->recordOffset);
    EXPECT_EQ(entry->record.extentLocationLE, placed->extent);
    EXPECT_EQ(entry->record.dataLengthLE, 5000u);
    EXPECT_EQ(entry->record.dataLengthBE, 5000u);
    EXPECT_EQ(entry->record.extentLocationBE, placed->extent);
    EXPECT_EQ(entry->record.fileFlags, 0);
    // The body is a faithful copy: serialised, it equals the 30 bytes of the image.
    const auto body = entry->record.Serialise();
    EXPECT_TRUE(std::equal(body.begin(), body.end(), image.begin() + entry->recordOffset));
}

struct LookupCase {
    const char* key;
    bool found;
};
class Lookup : public DirectoryWalk, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, ComparesKeysExactly) {
    auto builder = testing::SmallDisc();
    ASSERT_TRUE(OpenImage(builder.Build()));
    EXPECT_EQ(catalogue.FindEntry(GetParam().key) != nullptr, GetParam().found) << GetParam().key;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Lookup,
    ::testing::Values(LookupCase{"\\BIN\\TEX_00.BIN", true}, LookupCase{"\\BIN", true},
                      LookupCase{"\\bin\\tex_00.bin", false}, LookupCase{"\\BIN\\TEX_00.BIN;1", false},
                      LookupCase{"BIN\\TEX_00.BIN", false}, LookupCase{"/BIN/TEX_00.BIN", false},
                      // No version suffix on disc: the last two characters go all the same.
                      LookupCase{"\\SYSTEM.C", true}, LookupCase{"\\SYSTEM.CNF", false},
                      // Flags 1 and 3 keep the suffix.
                      LookupCase{"\\HIDDEN.DAT;1", true}, LookupCase{"\\HIDDEN.DAT", false},
                      LookupCase{"\\ODD.DAT;1", true}, LookupCase{"", false}));

TEST(KeyFromTypedPath, TurnsSlashesIntoBackslashesOnly) {
    EXPECT_EQ(KeyFromTypedPath("/BIN/TEX_05.BIN"), "\\BIN\\TEX_05.BIN");
    EXPECT_EQ(KeyFromTypedPath("\\BIN/tex_05.bin"), "\\BIN\\tex_05.bin");
}

TEST_F(DirectoryWalk, FollowsADirectoryIntoItsSecondBlock) {
    RawImageBuilder builder;
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
        names.push_back("TEX_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".BIN");
        builder.AddFile("\\BIN\\" + names.back(), testing::Pattern(10, static_cast<std::uint8_t>(i)), {.xaSystemUse = true});
    }
    const Bytes image = builder.Build();
    ASSERT_EQ(builder.Find("\\BIN")->size, 2 * Sector::UserDataSize);
    ASSERT_TRUE(OpenImage(image));
    for (const auto& name : names) EXPECT_NE(catalogue.FindEntry("\\BIN\\" + name), nullptr) << name;
}

TEST_F(DirectoryWalk, StartsAtSector22WhateverTheVolumeDescriptorSays) {
    auto builder = testing::SmallDisc();
    Bytes image = builder.Build();
    // Point the descriptor's root record somewhere else and wipe its type.
    const std::size_t pvd = testing::BlockAt(PrimaryVolumeDescriptorSector);
    image[pvd] = 0;
    WriteLe32(image, pvd + sample::VolumeDescriptorOffset::RootDirectoryRecord + RecordOffset::Body, 1000);
    testing::RegenerateAllCodes(image);
    ASSERT_TRUE(OpenImage(image));
    EXPECT_NE(catalogue.FindEntry("\\BIN\\TEX_01.BIN"), nullptr);
}

struct SignatureCase {
    const char* name;
    Bytes firstBytes;
};
class Signature : public DirectoryWalk, public ::testing::WithParamInterface<SignatureCase> {};

TEST_P(Signature, RefusesAnythingButARawMode2Image) {
    Bytes image = testing::SmallDisc().Build();
    if (GetParam().firstBytes.size() < 16) {
        image = GetParam().firstBytes;
    } else {
        std::copy(GetParam().firstBytes.begin(), GetParam().firstBytes.end(), image.begin());
    }
    EXPECT_FALSE(OpenImage(image));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              path + " Error opening imagefile!\nThe file isn't in a BIN standard compatible format.");
    EXPECT_EQ(prompts.shown[0].icon, messages::Icon::None);
    EXPECT_EQ(prompts.shown[0].buttons, messages::Buttons::Ok);
    EXPECT_EQ(prompts.shown[0].caption, "");
    EXPECT_TRUE(catalogue.Entries().empty());
    EXPECT_EQ(catalogue.FindEntry("\\BIN"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Images, Signature,
    ::testing::Values(
        SignatureCase{"PlainIso", Bytes(16, 0)},
        SignatureCase{"Mode1", {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x01}},
        SignatureCase{"OtherAddress", {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x01, 0x02}},
        SignatureCase{"Empty", {}}, SignatureCase{"FifteenBytes", Bytes(15, 0xFF)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectoryWalk, ReportsAMissingImage) {
    const TempFolder folder;
    EXPECT_FALSE(catalogue.Open(folder.File("absent.bin")));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Error opening imagefile!\nFile not found!\n" + folder.File("absent.bin")});
    EXPECT_EQ(catalogue.ImagePath(), folder.File("absent.bin"));
    EXPECT_FALSE(catalogue.InsertFile("\\BIN", folder.File("absent.bin")));
}

TEST_F(DirectoryWalk, ReportsAFolderGivenAsImageAsNotFound) {
    const TempFolder folder;
    EXPECT_FALSE(catalogue.Open(folder.Path().string()));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Error opening imagefile!\nFile not found!\n" + folder.Path().string());
}

// Hand-made records written into the empty sector after the directories, which the walk
// of \BIN (and the root's, reading on) takes as the next block of the directory.
class CraftedRecords : public DirectoryWalk {
protected:
    CraftedRecords() {
        builder.AddFile("\\BIN\\TEX_00.BIN", testing::Pattern(3000, 1));
        image = builder.Build();
        spare = builder.Find("\\BIN")->extent + 1;
        // The file after the spare sector must not read as a record either.
        image[testing::BlockAt(spare + 1)] = 0xFF;
        image[testing::BlockAt(spare + 1) + 1] = 0xFF;
    }
    void Put(std::size_t at, const RecordFields& fields) {
        const auto bytes = EncodeDirectoryRecord(fields);
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(testing::BlockAt(spare) + at));
    }
    RawImageBuilder builder;
    Bytes image;
    std::uint32_t spare = 0;
};

TEST_F(CraftedRecords, AWOf256AtASectorStartIsARecordAnd257EndsTheDirectory) {
    RecordFields first{"W256.BIN;1", 30, 10, 0, false, std::uint8_t{0}, 1};  // W = 0x0100
    Put(0, first);
    Put(256, {"AFTER.BIN;1", 30, 10, 0, false, {}, 0});
    ASSERT_TRUE(OpenImage(image));
    EXPECT_NE(catalogue.FindEntry("\\BIN\\W256.BIN"), nullptr);
    EXPECT_NE(catalogue.FindEntry("\\BIN\\AFTER.BIN"), nullptr);

    first.lengthOverride = 1;  // W = 0x0101
    Put(0, first);
    ASSERT_TRUE(OpenImage(image));
    EXPECT_EQ(catalogue.FindEntry("\\BIN\\W256.BIN"), nullptr);
    EXPECT_EQ(catalogue.FindEntry("\\BIN\\AFTER.BIN"), nullptr);
    EXPECT_TRUE(catalogue.Problems().empty());
}

struct MalformedCase {
    const char* name;
    RecordFields record;
    std::size_t at;
    bool problem;                    // the walk notes something wrong
    const char* keyAfter;            // what the walk makes of a sound record placed after it
    const char* keyOfRecord;         // the key the record itself gets, if any
};
class Malformed : public CraftedRecords, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Malformed, NeverOverrunsAndKeepsWhatItCan) {
    const MalformedCase& c = GetParam();
    // Sound filler records lead the walk up to the record under test.
    for (std::size_t at = 0; at < c.at; at += 202) Put(at, {"F;1", 30, 10, 0, false, std::uint8_t{202}, 0});
    Put(c.at, c.record);
    const auto length = EncodeDirectoryRecord(c.record).size();
    const std::size_t next = c.at + (c.record.lengthOverride ? *c.record.lengthOverride : length);
    if (next + 40 < Sector::UserDataSize) Put(next, {"NEXT.BIN;1", 30, 10, 0, false, {}, 0});
    ASSERT_TRUE(OpenImage(image));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(!catalogue.Problems().empty(), c.problem);
    if (c.keyOfRecord) {
        EXPECT_NE(catalogue.FindEntry(c.keyOfRecord), nullptr) << c.keyOfRecord;
    }
    if (c.keyAfter) {
        EXPECT_NE(catalogue.FindEntry(c.keyAfter), nullptr);
    } else {
        EXPECT_EQ(catalogue.FindEntry("\\BIN\\NEXT.BIN"), nullptr);
    }
    // The sound part of the tree is always there.
    EXPECT_NE(catalogue.FindEntry("\\BIN\\TEX_00.BIN"), nullptr);
}

const std::string LongName(100, 'L');

INSTANTIATE_TEST_SUITE_P(
    Records, Malformed,
    ::testing::Values(
        // The suffix cut needs two characters; shorter identifiers stay whole.
        MalformedCase{"EmptyIdentifier", {"", 30, 10, 0, false, {}, 0}, 0, false, "\\BIN\\NEXT.BIN", "\\BIN\\"},
        MalformedCase{"OneCharacter", {"A", 30, 10, 0, false, {}, 0}, 0, false, "\\BIN\\NEXT.BIN", "\\BIN\\A"},
        MalformedCase{"TwoCharacters", {"AB", 30, 10, 0, false, {}, 0}, 0, false, "\\BIN\\NEXT.BIN", "\\BIN\\"},
        MalformedCase{"HundredCharacters", {LongName, 30, 10, 0, false, {}, 0}, 0, false, "\\BIN\\NEXT.BIN", nullptr},
        MalformedCase{"ZeroInsideIdentifier", {std::string("AB\0CD;1", 7), 30, 10, 0, false, {}, 0}, 0, false,
                      "\\BIN\\NEXT.BIN", "\\BIN\\AB"},
        // A rest of 150 bytes after the identifier is read past.
        MalformedCase{"LongRest", {"REST.BIN;1", 30, 10, 0, false, std::uint8_t{200}, 0}, 0, false, "\\BIN\\NEXT.BIN",
                      "\\BIN\\REST.BIN"},
        // W smaller than the identifier needs: the directory ends there.
        MalformedCase{"NegativeRest", {"SHORT.BIN;1", 30, 10, 0, false, std::uint8_t{40}, 0}, 0, true, nullptr, nullptr},
        MalformedCase{"ShorterThanABody", {"X;1", 30, 10, 0, false, std::uint8_t{20}, 0}, 0, true, nullptr, nullptr},
        MalformedCase{"CrossesTheBlockEnd", {"CROSS.BIN;1", 30, 10, 0, false, {}, 0}, 2020, true, nullptr, nullptr},
        MalformedCase{"PointsAtItsOwnDirectory", {"SELF", 23, 2048, 2, false, {}, 0}, 0, true, "\\BIN\\NEXT.BIN",
                      "\\BIN\\SELF"},
        MalformedCase{"PointsAtTheRoot", {"UP", 22, 2048, 2, false, {}, 0}, 0, true, "\\BIN\\NEXT.BIN", "\\BIN\\UP"},
        // Flags 3 is not exactly 2: catalogued, never entered.
        MalformedCase{"Flags3NotEntered", {"LOOP", 22, 2048, 3, false, {}, 0}, 0, false, "\\BIN\\NEXT.BIN", "\\BIN\\LOOP"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CraftedRecords, AnImageThatEndsInsideARecordStopsTheWalk) {
    Put(0, {"CUT.BIN;1", 30, 10, 0, false, {}, 0});
    image.resize(testing::BlockAt(spare) + 20);
    ASSERT_TRUE(OpenImage(image));
    EXPECT_FALSE(catalogue.Problems().empty());
    EXPECT_EQ(catalogue.FindEntry("\\BIN\\CUT.BIN"), nullptr);
    EXPECT_NE(catalogue.FindEntry("\\BIN\\TEX_00.BIN"), nullptr);
}

TEST_F(DirectoryWalk, AnImageThatEndsAfterADirectoryJustEndsIt) {
    RawImageBuilder builder;
    builder.AddDirectory("\\BIN");
    Bytes image = builder.Build();
    image.resize(testing::BlockAt(builder.Find("\\BIN")->extent) + Sector::UserDataSize);
    ASSERT_TRUE(OpenImage(image));
    EXPECT_TRUE(catalogue.Problems().empty());
    EXPECT_NE(catalogue.FindEntry("\\BIN"), nullptr);
}

// An image of any length that holds a few sectors and zeros everywhere else, so that a
// walk can be sent past 4 GB without that much memory. It is only ever read.
class SparseImageStore : public JournalFreeStore {
public:
    SparseImageStore(std::uint64_t size, std::map<std::uint64_t, Bytes> sectors) : size(size), sectors(std::move(sectors)) {}

    const std::string& ImagePath() const override { return name; }
    const std::string& JournalPath() const override { return name; }
    std::unique_ptr<SectorSource> OpenImage(ImageAccess access) override {
        if (access != ImageAccess::Read) return nullptr;
        return std::make_unique<Source>(*this);
    }

private:
    class Source : public SectorSource {
    public:
        explicit Source(const SparseImageStore& store) : store(store) {}
        bool TryLock(ImageLock) override { return true; }
        std::optional<std::uint64_t> Size() const override { return store.size; }
        std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
            if (offset >= store.size) return 0;
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), store.size - offset));
            for (std::size_t i = 0; i < count; ++i) {
                const auto found = store.sectors.find(SectorOf(offset + i));
                out[i] = found == store.sectors.end() ? 0 : found->second[(offset + i) % Sector::RawSize];
            }
            return count;
        }
        bool WriteAt(std::uint64_t, ByteSpan) override { return false; }
        bool Flush() override { return false; }
        bool Close() override { return true; }

    private:
        const SparseImageStore& store;
    };

    std::uint64_t size;
    std::map<std::uint64_t, Bytes> sectors;
    std::string name = "far.bin";
};

TEST_F(DirectoryWalk, ADirectoryBeyondTheFirst4GBIsCataloguedButNotEntered) {
    RawImageBuilder builder;
    builder.AddFile("\\FAR\\INSIDE.BIN", testing::Pattern(10, 1));
    const Bytes image = builder.Build();
    const auto far = *builder.Find("\\FAR");
    // \FAR's records move to a block whose offset needs more than 32 bits.
    constexpr std::uint32_t FarBlock = 1900000;
    std::map<std::uint64_t, Bytes> sectors;
    for (std::uint64_t sector = 0; sector < builder.UsedSectors(); ++sector)
        sectors[sector] = Bytes(image.begin() + static_cast<std::ptrdiff_t>(SectorOffset(sector)),
                                image.begin() + static_cast<std::ptrdiff_t>(SectorOffset(sector + 1)));
    sectors[FarBlock] = sectors[far.extent];
    Bytes& root = sectors[RootDirectorySector];
    const std::size_t inner = far.recordOffset % Sector::RawSize;
    WriteLe32(root, inner + BodyOffset::ExtentLocationLE, FarBlock);
    WriteBe32(root, inner + BodyOffset::ExtentLocationBE, FarBlock);
    SparseImageStore store(SectorOffset(FarBlock + 1), std::move(sectors));
    ASSERT_GT(BlockOffset(FarBlock), UINT32_MAX);

    ASSERT_TRUE(catalogue.Open(store));
    EXPECT_TRUE(prompts.shown.empty());
    ASSERT_NE(catalogue.FindEntry("\\FAR"), nullptr);
    EXPECT_EQ(catalogue.FindEntry("\\FAR")->record.extentLocationLE, FarBlock);
    EXPECT_EQ(catalogue.FindEntry("\\FAR\\INSIDE.BIN"), nullptr);
    EXPECT_EQ(catalogue.Problems(), std::vector<std::string>{"the directory \\FAR lies beyond the first 4 GB of the image"});
}

TEST_F(DirectoryWalk, AbsurdDepthIsCutOff) {
    RawImageBuilder builder;
    std::string path;
    for (int level = 0; level < WalkLimit::Depth + 10; ++level) path += "\\D";
    builder.AddFile(path + "\\DEEP.BIN", testing::Pattern(5, 1));
    ASSERT_TRUE(OpenImage(builder.Build()));
    EXPECT_FALSE(catalogue.Problems().empty());
    EXPECT_NE(catalogue.FindEntry("\\D\\D\\D"), nullptr);
}

TEST_F(DirectoryWalk, DirectoriesThatShareAnExtentStayWithinTheLimits) {
    // Every directory holds two entries for the next one: a naive walk would read 2^40 directories.
    RawImageBuilder builder;
    std::string path;
    for (int level = 0; level < 40; ++level) path += "\\D";
    builder.AddDirectory(path);
    Bytes image = builder.Build();
    for (int level = 0; level < 40; ++level) {
        std::string dir;
        for (int i = 0; i < level; ++i) dir += "\\D";
        const auto parent = builder.Find(dir.empty() ? "\\" : dir);
        const auto child = builder.Find(dir + "\\D");
        {
            const auto bytes = EncodeDirectoryRecord({"E", child->extent, child->size, 2, false, {}, 0});
            const std::size_t recordSize = EncodeDirectoryRecord({"D", 0, 0, 2, false, {}, 0}).size();
            const std::size_t at = testing::BlockAt(parent->extent) + 3 * recordSize;  // after self, parent and D
            std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    ASSERT_TRUE(OpenImage(image));
    EXPECT_FALSE(catalogue.Problems().empty());
    EXPECT_LE(catalogue.Entries().size(), WalkLimit::Entries);
}

} // namespace
} // namespace kitloom::disc
