#pragma once
// Geometry of a raw CD image: every sector in full, 2352 bytes, Mode 2. Logical block n
// is the 2048 user data bytes of sector n, which begin at byte 24 of the sector.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kitloom::disc {

using ByteSpan = std::span<const std::uint8_t>;
using MutableByteSpan = std::span<std::uint8_t>;

namespace Sector {
constexpr std::size_t RawSize = 2352;
constexpr std::size_t SyncSize = 12;
constexpr std::size_t HeaderOffset = 12;     // minute, second, frame (BCD), mode
constexpr std::size_t ModeOffset = 15;
constexpr std::size_t SubheaderOffset = 16;  // file, channel, submode, coding; stored twice
constexpr std::size_t SubmodeOffset = 18;
constexpr std::size_t UserDataOffset = 24;
constexpr std::size_t UserDataSize = 2048;
// From the end of one block's user data to the start of the next one's.
constexpr std::size_t BlockStep = RawSize - UserDataSize;  // 304
constexpr std::uint8_t SubmodeForm2 = 0x20;
} // namespace Sector

// Sector 16 holds the Primary Volume Descriptor; the catalogue never reads it.
constexpr std::uint32_t PrimaryVolumeDescriptorSector = 16;
constexpr std::uint32_t RootDirectorySector = 22;
constexpr std::uint64_t RootDirectoryOffset = RootDirectorySector * Sector::RawSize + Sector::UserDataOffset; // 51768

// Sync pattern and header of sector 0: 00:02:00, mode 2.
using ImageSignatureBytes = std::array<std::uint8_t, 16>;
constexpr ImageSignatureBytes ImageSignature = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x02};

constexpr std::uint64_t BlockOffset(std::uint64_t block) {
    return block * Sector::RawSize + Sector::UserDataOffset;
}

constexpr std::uint16_t ReadLe16(ByteSpan b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
constexpr std::uint32_t ReadLe32(ByteSpan b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}
constexpr std::uint32_t ReadBe32(ByteSpan b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           std::uint32_t{b[at + 3]};
}
constexpr void WriteLe16(MutableByteSpan b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void WriteBe16(MutableByteSpan b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
constexpr void WriteLe32(MutableByteSpan b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
constexpr void WriteBe32(MutableByteSpan b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

} // namespace kitloom::disc
