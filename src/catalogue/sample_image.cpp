#include "catalogue/sample_image.h"

#include <array>
#include <span>

#include "composer/tex_format.h"
#include "disc/image_builder.h"
#include "disc/raw_image.h"

namespace kitloom::catalogue {
namespace {

void WriteLe16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A small deterministic generator, so the same seed always gives the same file.
class ByteStream {
public:
    explicit ByteStream(std::uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint8_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<std::uint8_t>(state >> 24);
    }

private:
    std::uint32_t state;
};

// Lengths of the eleven blocks in file order: two shirt textures, palettes, the mini
// flags texture and palette, the referee texture.
constexpr std::size_t PaletteLength = 64, FlagsTextureLength = 256, RefereeTextureLength = 512;

} // namespace

std::vector<std::uint8_t> MakeSampleTex(unsigned seed) {
    namespace Tex = composer::Tex;
    // 4200..6099 bytes: three blocks on the disc whatever the seed, so any sample team
    // fits over any other, yet no two of the first 1900 seeds give the same size.
    const std::size_t fileSize = 4200 + (std::size_t{seed} * 97) % 1900;
    const std::size_t body = fileSize - Tex::HeaderSize;
    const std::size_t fixed = 7 * PaletteLength + FlagsTextureLength + RefereeTextureLength;
    const std::size_t shirt1 = (body - fixed) / 2;
    const std::size_t shirt2 = body - fixed - shirt1;

    std::array<std::size_t, Tex::BlockCount> lengths{};
    for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = PaletteLength;
    lengths[0] = shirt1;                // block 1, shirt 1 texture
    lengths[4] = shirt2;                // block 5, shirt 2 texture
    lengths[8] = FlagsTextureLength;    // block 9
    lengths[10] = RefereeTextureLength; // block 11

    std::vector<std::uint8_t> file(fileSize);
    ByteStream stream(seed);
    for (std::size_t i = Tex::HeaderSize; i < file.size(); ++i) file[i] = stream.Next();

    // Every pointer entry carries the mark; entry 6 is free, give it something that varies.
    for (std::size_t entry = 0; entry < Tex::EntryCount; ++entry) {
        const std::size_t at = entry * Tex::EntrySize;
        if (entry == Tex::UnmarkedEntry) {
            WriteLe16(file, at, static_cast<std::uint16_t>(seed));
            WriteLe16(file, at + 2, static_cast<std::uint16_t>(0x1234 + seed));
            continue;
        }
        WriteLe16(file, at + 2, Tex::Mark);
    }

    std::size_t start = Tex::BodyStart;
    for (std::size_t b = 0; b < Tex::BlockCount; ++b) {
        const std::size_t end = start + lengths[b];
        const composer::TexBlock& block = composer::TexBlocks[b];
        WriteLe16(file, block.endEntry * Tex::EntrySize, static_cast<std::uint16_t>(end));
        // The block keeps its own start, as a file offset, 20 bytes before its end.
        WriteLe16(file, end + Tex::TexOffsetBase - Tex::PositionFromEnd,
                  static_cast<std::uint16_t>(start + Tex::TexOffsetBase));
        start = end;
    }
    return file;
}

bool WriteSampleImage(GameId game, const std::string& outPath, platform::Prompts& prompts) {
    const auto size = ExpectedImageSize(game);
    if (!size) {
        prompts.Message("There is no game " + std::to_string(game) + ".", platform::Icon::Error);
        return false;
    }
    disc::RawImageBuilder builder;
    const std::string_view cnf = "BOOT = cdrom:\\SLPM_999.99;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n";
    disc::FileOptions options;
    options.xaSystemUse = true; // as PlayStation mastering tools write records
    builder.AddFile("\\SYSTEM.CNF", std::vector<std::uint8_t>(cnf.begin(), cnf.end()), options);
    disc::DirectoryOptions directoryOptions;
    directoryOptions.xaSystemUse = true;
    builder.AddDirectory("\\BIN", directoryOptions);
    const auto table = TeamTableOf(game);
    for (std::size_t i = 0; i < table.size(); ++i) {
        builder.AddFile("\\BIN\\" + TexFileName(static_cast<unsigned>(i)), MakeSampleTex(static_cast<unsigned>(i)),
                        options);
    }
    if (!builder.WriteTo(outPath, *size / disc::Sector::RawSize)) {
        prompts.Message("Error writing " + outPath, platform::Icon::Error);
        return false;
    }
    return true;
}

} // namespace kitloom::catalogue
