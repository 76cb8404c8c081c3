#include "sample/sample_image.h"

#include <array>
#include <span>

#include "composer/tex_format.h"
#include "disc/raw_image.h"
#include "platform/byte_order.h"
#include "platform/file.h"
#include "messages/string_table.h"
#include "sample/image_builder.h"

namespace kitloom::sample {
namespace {

using messages::Icon;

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
// Blocks 1, 5, 9 and 11, counted from 0; every other block is a palette.
constexpr std::size_t Shirt1Texture = 0, Shirt2Texture = 4, FlagsTexture = 8, RefereeTexture = 10;
// A header entry's two halfwords.
constexpr std::size_t EntryLow = 0, EntryHigh = 2;

namespace Tex = composer::Tex;

// The blocks of a file of fileSize bytes: the shirt textures share what the others leave.
std::array<std::size_t, Tex::BlockCount> BlockLengths(std::size_t fileSize) {
    const std::size_t body = fileSize - Tex::HeaderSize;
    const std::size_t fixed = 7 * PaletteLength + FlagsTextureLength + RefereeTextureLength;
    std::array<std::size_t, Tex::BlockCount> lengths{};
    lengths.fill(PaletteLength);
    lengths[Shirt1Texture] = (body - fixed) / 2;
    lengths[Shirt2Texture] = body - fixed - lengths[Shirt1Texture];
    lengths[FlagsTexture] = FlagsTextureLength;
    lengths[RefereeTexture] = RefereeTextureLength;
    return lengths;
}

} // namespace

void WriteTexLayout(std::span<std::uint8_t> file, const std::array<std::size_t, Tex::BlockCount>& blockLengths) {
    for (std::size_t entry = 0; entry < Tex::EntryCount; ++entry)
        if (entry != Tex::UnmarkedEntry) WriteLe16(file, entry * Tex::EntrySize + EntryHigh, Tex::Mark);
    std::size_t start = Tex::BodyStart;
    for (std::size_t b = 0; b < Tex::BlockCount; ++b) {
        const std::size_t end = start + blockLengths[b];
        WriteLe16(file, composer::TexBlocks[b].endEntry * Tex::EntrySize + EntryLow, static_cast<std::uint16_t>(end));
        if (blockLengths[b] >= Tex::PositionFromEnd)
            WriteLe16(file, end + Tex::TexOffsetBase - Tex::PositionFromEnd,
                      static_cast<std::uint16_t>(start + Tex::TexOffsetBase));
        start = end;
    }
}

std::vector<std::uint8_t> MakeSampleTex(unsigned seed) {
    // 4200..6099 bytes: three blocks on the disc whatever the seed, so any sample team
    // fits over any other, yet no two of the first 1900 seeds give the same size.
    std::vector<std::uint8_t> file(4200 + (std::size_t{seed} * 97) % 1900);
    ByteStream stream(seed);
    for (std::size_t i = Tex::HeaderSize; i < file.size(); ++i) file[i] = stream.Next();
    WriteTexLayout(file, BlockLengths(file.size()));
    // Entry 6 is free; it gets something that varies.
    const std::size_t free = Tex::UnmarkedEntry * Tex::EntrySize;
    WriteLe16(file, free + EntryLow, static_cast<std::uint16_t>(seed));
    WriteLe16(file, free + EntryHigh, static_cast<std::uint16_t>(0x1234 + seed));
    return file;
}

messages::Result<std::optional<messages::Message>> PrepareSampleImage(games::GameId game, const std::string& outPath) {
    using messages::StringId;
    if (!games::ExpectedImageSize(game)) return messages::Error(StringId::NoSuchGame, {std::to_string(game)}, Icon::Error);
    const auto path = platform::PathFromUtf8(outPath);
    // Replacing an image another Kitloom is reading or changing would pull it from under it.
    if (platform::LockedByAnother(path)) return messages::Error(StringId::ImageInUse, {outPath}, Icon::Error);
    if (!platform::FileExists(path) || platform::IsFolder(path)) return std::optional<messages::Message>();
    const auto existing = platform::GetFileStatus(path);
    return std::optional(messages::Message(StringId::ReplaceExistingFile,
                                           {outPath, std::to_string(existing ? existing->size : 0)}, Icon::Information));
}

messages::Result<void> WriteSampleImage(games::GameId game, const std::string& outPath) {
    using messages::StringId;
    const auto size = games::ExpectedImageSize(game);
    if (!size) return messages::Error(StringId::NoSuchGame, {std::to_string(game)}, Icon::Error);
    RawImageBuilder builder({.volumeId = "KITLOOM_SAMPLE"});
    const std::string_view cnf = "BOOT = cdrom:\\SLPM_999.99;1\r\nTCB = 4\r\nEVENT = 10\r\nSTACK = 801FFFF0\r\n";
    // XA areas in every record, as PlayStation mastering tools write them.
    const FileOptions options{.xaSystemUse = true};
    builder.AddFile("\\SYSTEM.CNF", std::vector<std::uint8_t>(cnf.begin(), cnf.end()), options);
    builder.AddDirectory("\\BIN", {.xaSystemUse = true});
    const auto table = games::TeamTableOf(game);
    for (std::size_t i = 0; i < table.size(); ++i) {
        builder.AddFile("\\BIN\\" + games::TexFileName(static_cast<unsigned>(i)),
                        MakeSampleTex(static_cast<unsigned>(i)), options);
    }
    if (platform::LockedByAnother(platform::PathFromUtf8(outPath)))
        return messages::Error(StringId::ImageInUse, {outPath}, Icon::Error);
    std::error_code error;
    if (!builder.WriteTo(outPath, *size / disc::Sector::RawSize, error)) {
        if (error == std::errc::device_or_resource_busy)
            return messages::Error(StringId::ImageInUse, {outPath}, Icon::Error);
        return messages::Error(
            messages::Message(StringId::WriteError, {outPath}, Icon::Error).Append("\n" + error.message()));
    }
    return {};
}

} // namespace kitloom::sample
