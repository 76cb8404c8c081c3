// Malformed input through kitloom-cli, one row per kind of damage: images, TEX files and
// the journals that lie beside images. Every row must end with a message on stderr and a
// non-zero exit, never with a signal or a hang, and must leave every file in its folder as
// it was: the image, the sources, a journal that must stay, and no new file (no partial
// output, no journal left behind).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sample/image_builder.h"
#include "disc/raw_image.h"
#include "support/child_process.h"
#include "support/directory_record_bytes.h"
#include "support/journal_bytes.h"
#include "support/read_only_file.h"
#include "support/system_quirks.h"
#include "support/tex_fixture.h"

namespace kitloom::testing {
namespace {

namespace fs = std::filesystem;
using disc::BlockOffset;

// Slow enough for a sanitized build on a busy machine, short enough to call a hang a hang.
constexpr std::chrono::seconds ChildTimeout{60};

// Offsets from byte 2 of a directory record, where the builder's recordOffset points.
constexpr std::size_t ExtentField = 0, SizeField = 8;

void PatchExtent(Bytes& image, const sample::Placement& placement, std::uint32_t extent) {
    WriteLe32(image, placement.recordOffset + ExtentField, extent);
    WriteBe32(image, placement.recordOffset + ExtentField + 4, extent);
}
void PatchSize(Bytes& image, const sample::Placement& placement, std::uint32_t size) {
    WriteLe32(image, placement.recordOffset + SizeField, size);
    WriteBe32(image, placement.recordOffset + SizeField + 4, size);
}

// The folder of one row, with the files it needs.
class Workbench {
public:
    std::string Path(const std::string& name) const { return folder.File(name); }

    std::string Write(const std::string& name, const Bytes& bytes) { return folder.Write(name, bytes); }

    // A small disc like the games': SYSTEM.CNF, \BIN with two TEX files (TEX_01 over three
    // blocks), and the folders the loop rows need.
    Bytes StandardImage() {
        sample::RawImageBuilder builder;
        builder.AddFile("\\SYSTEM.CNF", Pattern(68, 'B'));
        builder.AddFile("\\BIN\\TEX_00.BIN", Tex());
        builder.AddFile("\\BIN\\TEX_01.BIN", Pattern(5000, 3));
        builder.AddDirectory("\\BIN\\LOOP");
        builder.AddDirectory("\\BIN\\SUB\\UP");
        Bytes image = builder.Build();
        for (const char* path : {"\\BIN", "\\BIN\\TEX_00.BIN", "\\BIN\\TEX_01.BIN", "\\BIN\\LOOP", "\\BIN\\SUB\\UP"})
            placements[path] = builder.Find(path).value();
        return image;
    }

    static Bytes Tex() { return MakeTexFile(PatternBlocks(SmallTexBlockLengths, 1)); }

    TempFolder folder;
    std::map<std::string, sample::Placement> placements;
    std::unique_ptr<ReadOnlyFile> readOnly;
    std::string skipReason;
};

using Arrange = std::vector<std::string> (*)(Workbench&);

struct MalformedCase {
    const char* name;
    Arrange arrange;                    // writes the files, returns the command line
    std::vector<std::string> mentions;  // each must appear in the message
    std::vector<std::string> once = {}; // each must appear exactly once
};

std::vector<std::string> EmptyFile(Workbench& bench) {
    return {"ls", bench.Write("image.bin", {})};
}

std::vector<std::string> PlainIsoImage(Workbench& bench) {
    // The same disc with bare 2048-byte blocks, as an ISO 9660 image file holds it.
    const Bytes raw = bench.StandardImage();
    Bytes iso;
    for (std::uint64_t block = 0; BlockOffset(block) + disc::Sector::UserDataSize <= raw.size(); ++block)
        iso.insert(iso.end(), raw.begin() + static_cast<std::ptrdiff_t>(BlockOffset(block)),
                   raw.begin() + static_cast<std::ptrdiff_t>(BlockOffset(block) + disc::Sector::UserDataSize));
    return {"ls", bench.Write("image.iso", iso)};
}

std::vector<std::uint8_t> Truncated(Bytes image, std::uint64_t length) {
    image.resize(static_cast<std::size_t>(length));
    return image;
}

std::vector<std::string> TruncatedInsideAFile(Workbench& bench) {
    const Bytes image = bench.StandardImage();
    const sample::Placement file = bench.placements.at("\\BIN\\TEX_01.BIN");
    // Ends in the middle of the file's second block.
    const std::string path = bench.Write("image.bin", Truncated(image, BlockOffset(file.extent + 1) + 1000));
    return {"extract", path, "/BIN/TEX_01.BIN", bench.Path("out.bin")};
}

std::vector<std::string> TruncatedInsideTheRootDirectory(Workbench& bench) {
    const Bytes image = bench.StandardImage();
    return {"ls", bench.Write("image.bin", Truncated(image, BlockOffset(disc::RootDirectorySector) + 60))};
}

std::vector<std::string> DirectoryPointsAtItself(Workbench& bench) {
    Bytes image = bench.StandardImage();
    PatchExtent(image, bench.placements.at("\\BIN\\LOOP"), bench.placements.at("\\BIN").extent);
    return {"ls", bench.Write("image.bin", image)};
}

std::vector<std::string> DirectoryPointsAtItsParent(Workbench& bench) {
    Bytes image = bench.StandardImage();
    PatchExtent(image, bench.placements.at("\\BIN\\SUB\\UP"), bench.placements.at("\\BIN").extent);
    return {"ls", bench.Write("image.bin", image)};
}

std::vector<std::string> DirectoryPointsAtTheRoot(Workbench& bench) {
    Bytes image = bench.StandardImage();
    PatchExtent(image, bench.placements.at("\\BIN\\LOOP"), disc::RootDirectorySector);
    return {"ls", bench.Write("image.bin", image)};
}

testing::RecordFields Record(std::string identifier, std::uint32_t extent, std::uint32_t size, std::uint8_t flags) {
    testing::RecordFields fields;
    fields.identifier = std::move(identifier);
    fields.extent = extent;
    fields.size = size;
    fields.flags = flags;
    return fields;
}

std::vector<std::string> RecordCrossesTheEndOfABlock(Workbench& bench) {
    Bytes image = bench.StandardImage();
    const sample::Placement bin = bench.placements.at("\\BIN");
    const sample::Placement tex = bench.placements.at("\\BIN\\TEX_00.BIN");
    // \BIN's block rewritten by hand: its own two records, plain files up to near the end
    // of the block, then a record whose length byte runs 100 bytes past it.
    Bytes block;
    auto append = [&](const testing::RecordFields& fields) {
        const Bytes record = testing::EncodeDirectoryRecord(fields);
        block.insert(block.end(), record.begin(), record.end());
    };
    append(Record(std::string(1, '\0'), bin.extent, 2048, 2));
    append(Record(std::string(1, '\1'), disc::RootDirectorySector, 2048, 2));
    for (int n = 0; block.size() < disc::Sector::UserDataSize - 150; ++n)
        append(Record("F" + std::to_string(1000 + n) + ".BIN;1", tex.extent, tex.size, 0));
    testing::RecordFields crossing = Record("CROSS.BIN;1", tex.extent, tex.size, 0);
    crossing.lengthOverride = static_cast<std::uint8_t>(disc::Sector::UserDataSize - block.size() + 100);
    append(crossing);
    block.resize(disc::Sector::UserDataSize, 0);
    std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(BlockOffset(bin.extent)));
    return {"ls", bench.Write("image.bin", image)};
}

// No loop, but each of 40 levels holds 50 records that all lead to the next level: a tree
// of 50^40 paths in 41 sectors. The walk must stop at its limits and say so.
std::vector<std::string> DirectoryTreeThatFansOutWithoutEnd(Workbench& bench) {
    // The walk stops after 400,000 sector reads. Wine sends each positioned read through
    // wineserver (some 100 microseconds, where Windows takes one or two), so there the row
    // alone would take minutes.
    if (RunningUnderWine()) bench.skipReason = "Wine's positioned reads are too slow for 400,000 of them";
    constexpr std::uint32_t Depth = 40, Fan = 50;
    Bytes image(BlockOffset(disc::RootDirectorySector + Depth + 1), 0);
    std::copy(disc::ImageSignature.begin(), disc::ImageSignature.end(), image.begin());
    for (std::uint32_t level = 0; level <= Depth; ++level) {
        const std::uint32_t sector = disc::RootDirectorySector + level;
        Bytes block;
        auto append = [&](const testing::RecordFields& fields) {
            const Bytes record = testing::EncodeDirectoryRecord(fields);
            block.insert(block.end(), record.begin(), record.end());
        };
        append(Record(std::string(1, '\0'), sector, 2048, 2));
        append(Record(std::string(1, '\1'), sector, 2048, 2));
        for (std::uint32_t n = 0; level < Depth && n < Fan; ++n)
            append(Record(std::string("D").append(std::to_string(10 + n)), sector + 1, 2048, 2));
        std::copy(block.begin(), block.end(), image.begin() + static_cast<std::ptrdiff_t>(BlockOffset(sector)));
    }
    return {"ls", bench.Write("image.bin", image)};
}

std::vector<std::string> ExtentPastTheEnd(Workbench& bench) {
    Bytes image = bench.StandardImage();
    PatchExtent(image, bench.placements.at("\\BIN\\TEX_00.BIN"), 0x00F00000);
    return {"extract", bench.Write("image.bin", image), "/BIN/TEX_00.BIN", bench.Path("out.bin")};
}

// Insertion must not grow the image to reach a file that lies past its end.
std::vector<std::string> InsertionIntoATruncatedImage(Workbench& bench) {
    const Bytes image = bench.StandardImage();
    const sample::Placement file = bench.placements.at("\\BIN\\TEX_01.BIN");
    const std::string path = bench.Write("image.bin", Truncated(image, BlockOffset(file.extent + 1) + 1000));
    return {"insert", path, "/BIN/TEX_01.BIN", bench.Write("new.bin", Pattern(5000, 4))};
}

std::vector<std::string> InsertionAtAnExtentPastTheEnd(Workbench& bench) {
    Bytes image = bench.StandardImage();
    PatchExtent(image, bench.placements.at("\\BIN\\TEX_00.BIN"), 0x00F00000);
    return {"insert", bench.Write("image.bin", image), "/BIN/TEX_00.BIN", bench.Write("new.tex", Workbench::Tex())};
}

std::vector<std::string> SizeOfFFFFFFFF(Workbench& bench) {
    Bytes image = bench.StandardImage();
    PatchSize(image, bench.placements.at("\\BIN\\TEX_00.BIN"), 0xFFFFFFFF);
    return {"extract", bench.Write("image.bin", image), "/BIN/TEX_00.BIN", bench.Path("out.bin")};
}

std::vector<std::string> TexShorterThan48Bytes(Workbench& bench) {
    const Bytes tex = Workbench::Tex();
    const std::string source = bench.Write("short.tex", Bytes(tex.begin(), tex.begin() + 40));
    // --yes takes the broken header on the user's word, so the composer itself must refuse.
    return {"compose", "--from", source, "--out", bench.Path("new.tex"), "--yes"};
}

std::vector<std::string> TexHeaderWithInvertedRanges(Workbench& bench) {
    Bytes tex = Workbench::Tex();
    // Block 1 (players' texture, shirt 1) now ends at TEX offset 8, before its start at 16.
    WriteLe16(tex, 0, 8);
    return {"compose", "--from", bench.Write("inverted.tex", tex), "--out", bench.Path("new.tex"), "--yes"};
}

std::vector<std::string> CompositionOver65535Bytes(Workbench& bench) {
    // A 40,000-byte shirt texture, taken for both shirts: 80,000 bytes and more.
    std::array<std::size_t, 11> lengths = SmallTexBlockLengths;
    lengths[0] = 40000;
    const std::string source = bench.Write("big.tex", MakeTexFile(PatternBlocks(lengths, 2)));
    return {"compose", "--from", source, "--slot", "p2-texture=" + source + ":P1", "--out", bench.Path("new.tex"),
            "--yes"};
}

std::vector<std::string> ReadOnlyImage(Workbench& bench) {
    const std::string image = bench.Write("image.bin", bench.StandardImage());
    const std::string source = bench.Write("new.tex", Workbench::Tex());
    bench.readOnly = std::make_unique<ReadOnlyFile>(image);
    if (!bench.readOnly->Active()) bench.skipReason = bench.readOnly->WhyNot();
    return {"insert", image, "/BIN/TEX_00.BIN", source};
}

std::vector<std::string> FolderAsImageForListing(Workbench& bench) {
    fs::create_directory(bench.Path("image.bin"));
    return {"ls", bench.Path("image.bin")};
}

std::vector<std::string> FolderAsImageForInsertion(Workbench& bench) {
    fs::create_directory(bench.Path("image.bin"));
    return {"insert", bench.Path("image.bin"), "/BIN/TEX_00.BIN", bench.Write("new.tex", Workbench::Tex())};
}

std::vector<std::string> SourceLargerThanItsRoom(Workbench& bench) {
    const std::string image = bench.Write("image.bin", bench.StandardImage());
    // TEX_00.BIN has one block of room; the source needs three.
    return {"insert", image, "/BIN/TEX_00.BIN", bench.Write("big.tex", Pattern(5000, 9))};
}

// A journal beside the standard image whose ranges hold other bytes than the image's, so
// that applying any of it would show; `change` breaks it in one way.
std::vector<std::string> ImageWithJournal(Workbench& bench, const std::string& command,
                                          void (*change)(testing::JournalFields&, std::uint64_t imageSize)) {
    const Bytes image = bench.StandardImage();
    const std::uint64_t sectors = image.size() / disc::Sector::RawSize;
    testing::JournalFields fields{image.size(), {}, std::nullopt};
    for (const std::uint64_t sector : {sectors - 3, sectors - 2})
        fields.ranges.push_back({disc::SectorOffset(sector), Pattern(disc::Sector::RawSize, static_cast<std::uint8_t>(sector)), {}});
    change(fields, image.size());
    const std::string path = bench.Write("image.bin", image);
    bench.Write("image.bin.kitloom-journal", testing::EncodeJournal(fields));
    if (command == "repair") return {"repair", "--yes", path};
    return {"insert", path, "/BIN/TEX_00.BIN", bench.Write("new.tex", Workbench::Tex())};
}

std::vector<std::string> JournalCountDisagreesWithItsLength(Workbench& bench) {
    return ImageWithJournal(bench, "insert", [](testing::JournalFields& f, std::uint64_t) { f.countField = 3; });
}

std::vector<std::string> JournalRangePastTheEnd(Workbench& bench) {
    return ImageWithJournal(bench, "repair", [](testing::JournalFields& f, std::uint64_t size) { f.ranges[1].offset = size; });
}

std::vector<std::string> JournalRangeCutShort(Workbench& bench) {
    return ImageWithJournal(bench, "insert", [](testing::JournalFields& f, std::uint64_t) {
        f.ranges[1].bytes.resize(700);
        f.ranges[1].lengthField = static_cast<std::uint32_t>(disc::Sector::RawSize);
    });
}

std::vector<std::string> JournalRangesOverlap(Workbench& bench) {
    return ImageWithJournal(bench, "repair", [](testing::JournalFields& f, std::uint64_t) { f.ranges[1].offset = f.ranges[0].offset; });
}

// Its checksum holds and it is recorded for this image, but a range starts mid-sector.
std::vector<std::string> JournalThatDoesNotFitTheImage(Workbench& bench) {
    return ImageWithJournal(bench, "insert", [](testing::JournalFields& f, std::uint64_t) { f.ranges[0].offset += 16; });
}

std::vector<std::string> ForeignJournal(Workbench& bench) {
    return ImageWithJournal(bench, "insert", [](testing::JournalFields& f, std::uint64_t) { f.imageSize += disc::Sector::RawSize; });
}

std::vector<std::string> ForeignJournalBeforeARepair(Workbench& bench) {
    return ImageWithJournal(bench, "repair", [](testing::JournalFields& f, std::uint64_t) { f.imageSize -= disc::Sector::RawSize; });
}

const std::string JournalName = "image.bin.kitloom-journal";
const std::string AnotherImage = "belongs to another image or another size of this one";

const MalformedCase Cases[] = {
    {"EmptyFile", EmptyFile, {"image.bin", "BIN standard compatible format"}},
    {"PlainIsoImageOf2048ByteSectors", PlainIsoImage, {"image.iso", "BIN standard compatible format"}},
    {"TruncatedInsideAFile", TruncatedInsideAFile, {"image.bin", "\\BIN\\TEX_01.BIN"}},
    {"TruncatedInsideTheRootDirectory", TruncatedInsideTheRootDirectory, {"image.bin"}},
    {"DirectoryPointsAtItself", DirectoryPointsAtItself, {"image.bin", "\\BIN\\LOOP"}},
    {"DirectoryPointsAtItsParent", DirectoryPointsAtItsParent, {"image.bin", "\\BIN\\SUB\\UP"}},
    {"DirectoryPointsAtTheRoot", DirectoryPointsAtTheRoot, {"image.bin", "\\BIN\\LOOP"}},
    {"RecordCrossesTheEndOfABlock", RecordCrossesTheEndOfABlock, {"image.bin", "\\BIN"}},
    {"DirectoryTreeThatFansOutWithoutEnd", DirectoryTreeThatFansOutWithoutEnd, {"image.bin"}},
    {"ExtentPastTheEndOfTheImage", ExtentPastTheEnd, {"image.bin", "\\BIN\\TEX_00.BIN"}},
    {"InsertionIntoATruncatedImage", InsertionIntoATruncatedImage, {"image.bin"}},
    {"InsertionAtAnExtentPastTheEnd", InsertionAtAnExtentPastTheEnd, {"image.bin"}},
    {"SizeOfFFFFFFFF", SizeOfFFFFFFFF, {"image.bin", "\\BIN\\TEX_00.BIN"}},
    {"TexShorterThan48Bytes", TexShorterThan48Bytes, {"short.tex"}},
    {"TexHeaderWithInvertedRanges", TexHeaderWithInvertedRanges, {"inverted.tex", "Players Texture Shirt 1"}},
    {"CompositionOver65535Bytes", CompositionOver65535Bytes, {"65535"}},
    {"ReadOnlyImage", ReadOnlyImage, {"Error reading ", "image.bin"}},
    {"FolderAsImageForListing", FolderAsImageForListing, {"image.bin"}},
    {"FolderAsImageForInsertion", FolderAsImageForInsertion, {"image.bin"}},
    {"SourceLargerThanItsRoom", SourceLargerThanItsRoom, {"big.tex", "\\BIN\\TEX_00.BIN"}},
    {"JournalCountDisagreesWithItsLength", JournalCountDisagreesWithItsLength,
     {"it says it holds 3 ranges, but its length says otherwise", JournalName}},
    {"JournalRangePastTheEnd", JournalRangePastTheEnd, {"range 2 lies past the end of the image", JournalName}},
    {"JournalRangeCutShort", JournalRangeCutShort, {"range 2 is cut short", JournalName}},
    {"JournalRangesOverlap", JournalRangesOverlap, {"range 2 overlaps the range before it", JournalName}},
    {"JournalThatDoesNotFitTheImage", JournalThatDoesNotFitTheImage,
     {"range 1 is not one whole sector at a sector boundary", JournalName}},
    {"ForeignJournal", ForeignJournal, {"the journal can be removed:\n"}, {AnotherImage, JournalName}},
    {"ForeignJournalBeforeARepair", ForeignJournalBeforeARepair, {"the journal can be removed:\n"},
     {AnotherImage, JournalName}},
};

// Every file under the folder with its bytes, and every folder by name.
std::map<std::string, Bytes> Snapshot(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(item.path(), folder).string();
        files[name + (item.is_directory() ? "/" : "")] = item.is_regular_file() ? ReadBytes(item.path()) : Bytes{};
    }
    return files;
}

// Names the row in test listings instead of dumping its bytes.
void PrintTo(const MalformedCase& row, std::ostream* out) { *out << row.name; }

class MalformedInput : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedInput, RefusedWithAMessageAndNothingChanges) {
    Workbench bench;
    ASSERT_FALSE(bench.folder.Path().empty());
    const std::vector<std::string> arguments = GetParam().arrange(bench);
    if (!bench.skipReason.empty()) GTEST_SKIP() << bench.skipReason;
    const auto before = Snapshot(bench.folder.Path());

    const ChildResult run = RunChild(KITLOOM_CLI_PATH, arguments, ChildTimeout);
    bench.readOnly.reset();

    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.timedOut) << "still running after " << ChildTimeout.count() << " s";
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\nstderr:\n" << run.err;
    EXPECT_NE(run.exitCode, 0) << "stdout:\n" << run.out;
    EXPECT_NE(run.exitCode, 2) << "a usage error, not the case under test:\n" << run.err;
    EXPECT_FALSE(run.err.empty()) << "no message on stderr";
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
    for (const std::string& text : GetParam().mentions)
        EXPECT_NE(run.err.find(text), std::string::npos) << "message lacks \"" << text << "\":\n" << run.err;
    for (const std::string& text : GetParam().once) {
        const std::size_t first = run.err.find(text);
        EXPECT_NE(first, std::string::npos) << "message lacks \"" << text << "\":\n" << run.err;
        if (first != std::string::npos) {
            EXPECT_EQ(run.err.find(text, first + 1), std::string::npos) << "\"" << text << "\" told twice:\n" << run.err;
        }
    }
    EXPECT_TRUE(Snapshot(bench.folder.Path()) == before) << "a file changed, appeared or vanished";
    RecordProperty("message", run.err);
}

INSTANTIATE_TEST_SUITE_P(Rows, MalformedInput, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::testing
