#include "fuzz/seed_corpus.h"

#include <iterator>
#include <numeric>

#include "composer/composer.h"
#include "composer/tex_format.h"
#include "fuzz/composer_input.h"
#include "fuzz/image_input.h"
#include "fuzz/recovery_input.h"
#include "sample/image_builder.h"
#include "sample/sample_image.h"
#include "support/journal_bytes.h"

namespace kitloom::fuzz {

namespace {

using namespace composer;

const std::array<std::size_t, 11> SmallBlocks{64, 32, 32, 32, 64, 32, 32, 32, 40, 32, 48};
const std::array<std::size_t, 11> OddBlocks{100, 21, 33, 20, 77, 22, 31, 24, 58, 26, 91};

std::vector<ByteVector> TexHeaderSeeds() {
    std::vector<ByteVector> seeds;
    const ByteVector tex = MakeTexFile(SmallBlocks, 1);
    seeds.emplace_back(tex.begin(), tex.begin() + Tex::HeaderSize);
    // A header with a spare mark in entry 6, which shifts pointers 7 to 11.
    ByteVector shifted(tex.begin(), tex.begin() + Tex::HeaderSize);
    WriteLe16(shifted, Tex::UnmarkedEntry * Tex::EntrySize + 2, Tex::Mark);
    seeds.push_back(shifted);
    seeds.push_back(ByteVector(Tex::HeaderSize, 0));
    seeds.emplace_back(tex.begin(), tex.begin() + 30); // short
    seeds.emplace_back(tex.begin(), tex.begin() + 100);
    return seeds;
}

std::vector<ByteVector> ComposerSeeds() {
    std::vector<ByteVector> seeds;
    ComposerInput defaults;
    defaults.sources = {MakeTexFile(SmallBlocks, 1)};
    for (std::size_t slot = 0; slot < SlotCount; ++slot) defaults.slotPart[slot] = Slots[slot].defaultPart;
    seeds.push_back(EncodeComposerInput(defaults));

    ComposerInput mixed = defaults;
    mixed.sources = {MakeTexFile(SmallBlocks, 1), MakeTexFile(OddBlocks, 7), MakeTexFile(SmallBlocks, 90)};
    for (std::size_t slot = 0; slot < SlotCount; ++slot) mixed.slotSource[slot] = static_cast<std::uint8_t>(slot % 3);
    mixed.slotPart[9] = 0; // players' palette as the mini flags palette
    mixed.slotPart[0] = 1; // shirt 2 texture as shirt 1's
    seeds.push_back(EncodeComposerInput(mixed));

    ComposerInput overwrite = defaults;
    overwrite.overwriteFirstSource = true;
    seeds.push_back(EncodeComposerInput(overwrite));
    return seeds;
}

ByteVector Filled(std::size_t size, std::uint8_t first) {
    ByteVector bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(first + i * 7);
    return bytes;
}

// Small images like the games' discs: SYSTEM.CNF in the root and TEX files in \BIN, one of
// them over two blocks, plus a nested folder and a hidden file.
std::vector<ByteVector> SeedImages() {
    std::vector<ByteVector> images;
    {
        sample::RawImageBuilder builder;
        builder.AddFile("\\SYSTEM.CNF", Filled(68, 'B'));
        builder.AddFile("\\BIN\\TEX_00.BIN", MakeTexFile(SmallBlocks, 1));
        builder.AddFile("\\BIN\\TEX_01.BIN", Filled(5000, 3));
        images.push_back(builder.Build());
    }
    {
        sample::RawImageBuilder builder;
        builder.AddFile("\\BIN\\TEX_00.BIN", MakeTexFile(OddBlocks, 9));
        builder.AddFile("\\BIN\\DEEP\\TEX_02.BIN", Filled(4096, 5));
        builder.AddFile("\\README", Filled(10, 'r'), sample::FileOptions{.versionSuffix = false});
        builder.AddFile("\\HIDDEN.BIN", Filled(300, 1), sample::FileOptions{.flags = 1});
        builder.AddFile("\\XA.STR", Filled(2048, 2), sample::FileOptions{.form2 = true, .xaSystemUse = true});
        images.push_back(builder.Build());
    }
    return images;
}

std::vector<ByteVector> ImageSeeds() {
    std::vector<ByteVector> seeds;
    const std::vector<ByteVector> images = SeedImages();
    for (const ByteVector& image : images) seeds.push_back(InputFromImageBlocks(image));
    seeds.push_back(InputFromRawImage(images.front()));
    return seeds;
}

// Whole raw images, as they are and with the damage verify tells apart: data changed under
// old codes (what repair mends), a broken sync, a Form 2 sector changed, a wrong address,
// and an image that ends part-way through a sector.
std::vector<ByteVector> HealthSeeds() {
    constexpr std::size_t Raw = 2352;
    std::vector<ByteVector> seeds;
    for (const ByteVector& image : SeedImages()) {
        seeds.push_back(InputFromRawImage(image));
        const std::size_t sectors = image.size() / Raw;
        ByteVector damaged = image;
        damaged[(sectors - 2) * Raw + 100] ^= 0x01;  // the last file's data
        damaged[(sectors - 3) * Raw + 3] = 0;        // a sync byte
        damaged[20 * Raw + 500] ^= 0x80;             // a directory's data
        damaged[19 * Raw + 14] ^= 0x01;              // the frame of an address
        seeds.push_back(InputFromRawImage(damaged));
        ByteVector cut(image.begin(), image.end() - 1000);
        seeds.push_back(InputFromRawImage(cut));
    }
    return seeds;
}

// Each image with a few entry choices and source lengths: same size, smaller, larger
// within the room, and larger than the room.
std::vector<ByteVector> InsertSeeds() {
    std::vector<ByteVector> seeds;
    const std::vector<ByteVector> images = SeedImages();
    const std::uint16_t lengths[] = {0, 100, 2048, 3000, 5000, 6200};
    for (std::size_t i = 0; i < images.size(); ++i) {
        const ByteVector image = InputFromImageBlocks(images[i]);
        for (std::size_t n = 0; n < std::size(lengths); ++n) {
            const std::uint16_t choice = static_cast<std::uint16_t>(3 * n + i);
            ByteVector seed{static_cast<std::uint8_t>(choice), 0, static_cast<std::uint8_t>(lengths[n] & 0xFF),
                            static_cast<std::uint8_t>(lengths[n] >> 8)};
            seed.insert(seed.end(), image.begin(), image.end());
            seeds.push_back(std::move(seed));
        }
    }
    return seeds;
}

// Journals beside the recovery target's images: well formed, and broken in each way the
// reader must refuse. Most leave the checksum and the image's size to the harness, so
// that the fuzzer's changes to the ranges are read as far as the ranges.
std::vector<ByteVector> RecoverySeeds() {
    using testing::JournalFields;
    using testing::JournalRange;
    constexpr std::uint8_t EightSectors = 7, FourAndAPart = 0x13;
    constexpr std::size_t SectorBytes = 2352;
    const auto range = [](std::uint64_t sector, std::uint8_t seed) {
        return JournalRange{sector * SectorBytes, Filled(SectorBytes, seed), {}};
    };
    const auto unsealed = [](const JournalFields& fields) {
        ByteVector journal = testing::EncodeJournal(fields);
        journal.resize(journal.size() - 4);
        return journal;
    };
    const std::uint64_t eight = RecoveryImage(EightSectors).size();
    const std::uint64_t partial = RecoveryImage(FourAndAPart).size();
    const JournalFields wellFormed{eight, {range(2, 1), range(5, 2)}, {}};
    constexpr std::uint8_t Harness = RecoveryFlag::Seal | RecoveryFlag::ImageSize;

    std::vector<ByteVector> seeds;
    seeds.push_back(RecoveryInput(0, EightSectors, testing::EncodeJournal(wellFormed)));
    seeds.push_back(RecoveryInput(Harness, EightSectors, unsealed(wellFormed)));
    seeds.push_back(RecoveryInput(Harness, FourAndAPart, unsealed({partial, {range(0, 3), range(3, 4)}, {}})));
    seeds.push_back(RecoveryInput(0, EightSectors, testing::EncodeJournal({eight + SectorBytes, {range(2, 1)}, {}})));
    seeds.push_back(RecoveryInput(Harness, EightSectors, unsealed({eight, {range(2, 1), range(5, 2)}, 3})));
    seeds.push_back(RecoveryInput(Harness, EightSectors, unsealed({eight, {range(8, 1)}, {}})));
    seeds.push_back(RecoveryInput(Harness, EightSectors, unsealed({eight, {range(4, 1), range(4, 2)}, {}})));
    seeds.push_back(RecoveryInput(Harness, EightSectors, unsealed({eight, {{100, Filled(SectorBytes, 1), {}}}, {}})));
    seeds.push_back(RecoveryInput(Harness, EightSectors, unsealed({eight, {{SectorBytes, Filled(900, 1), SectorBytes}}, {}})));
    seeds.push_back(RecoveryInput(RecoveryFlag::Seal, EightSectors, {}));
    return seeds;
}

} // namespace

ByteVector MakeTexFile(const std::array<std::size_t, 11>& blockLengths, std::uint8_t fill) {
    const std::size_t total = Tex::HeaderSize + std::accumulate(blockLengths.begin(), blockLengths.end(), std::size_t{0});
    ByteVector bytes(total, 0);
    for (std::size_t start = Tex::HeaderSize, b = 0; b < Tex::BlockCount; start += blockLengths[b++])
        for (std::size_t at = start; at < start + blockLengths[b]; ++at) bytes[at] = static_cast<std::uint8_t>(fill + at - start);
    sample::WriteTexLayout(bytes, blockLengths);
    // Entry 6 is not a pointer; give it something recognisable.
    WriteLe32(bytes, Tex::UnmarkedEntry * Tex::EntrySize, 0x56781234);
    return bytes;
}

std::vector<ByteVector> SeedInputs(std::string_view target) {
    if (target == "tex_header") return TexHeaderSeeds();
    if (target == "composer") return ComposerSeeds();
    if (target == "catalogue" || target == "extract") return ImageSeeds();
    if (target == "health") return HealthSeeds();
    if (target == "insert") return InsertSeeds();
    if (target == "recovery") return RecoverySeeds();
    return {};
}

} // namespace kitloom::fuzz
