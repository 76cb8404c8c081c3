#pragma once
// Geometry of a raw CD image: every sector in full, 2352 bytes, Mode 2. Logical block n
// is the 2048 user data bytes of sector n, which begin at byte 24 of the sector.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/byte_order.h"

namespace kitloom::disc {

using kitloom::ByteSpan;
using kitloom::MutableByteSpan;

namespace Sector {
constexpr std::size_t RawSize = 2352;
constexpr std::size_t SyncSize = 12;
constexpr std::size_t HeaderOffset = 12;     // minute, second, frame (BCD), mode
constexpr std::size_t HeaderSize = 4;
constexpr std::size_t ModeOffset = 15;
constexpr std::size_t SubheaderOffset = 16;  // file, channel, submode, coding; stored twice
constexpr std::size_t SubmodeOffset = 18;
constexpr std::size_t UserDataOffset = 24;
constexpr std::size_t UserDataSize = 2048;
// From the end of one block's user data to the start of the next one's.
constexpr std::size_t BlockStep = RawSize - UserDataSize;  // 304
constexpr std::uint8_t Mode2 = 2;
constexpr std::uint8_t SubmodeForm2 = 0x20;
} // namespace Sector

using RawSector = std::span<std::uint8_t, Sector::RawSize>;
using ConstRawSector = std::span<const std::uint8_t, Sector::RawSize>;

// Sectors 0 to 15 are the system area, which a PlayStation disc presses as it is (licence
// text, logo, sectors without codes on purpose). The volume descriptors follow it.
constexpr std::uint32_t SystemAreaSectors = 16;
// Sector 16 holds the Primary Volume Descriptor; the catalogue never reads it.
constexpr std::uint32_t PrimaryVolumeDescriptorSector = SystemAreaSectors;

// The head of every volume descriptor's block: its type, then "CD001". The set ends with a
// descriptor of the terminator's type.
namespace VolumeDescriptor {
constexpr std::size_t TypeOffset = 0;
constexpr std::size_t StandardIdOffset = 1;
constexpr std::array<std::uint8_t, 5> StandardId = {'C', 'D', '0', '0', '1'};
constexpr std::uint8_t TerminatorType = 255;
} // namespace VolumeDescriptor
constexpr std::uint32_t RootDirectorySector = 22;

// Sync pattern and header of sector 0: 00:02:00, mode 2.
using ImageSignatureBytes = std::array<std::uint8_t, 16>;
constexpr ImageSignatureBytes ImageSignature = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x02};

constexpr std::uint64_t SectorOffset(std::uint64_t sector) { return sector * Sector::RawSize; }

constexpr std::uint64_t BlockOffset(std::uint64_t block) {
    return SectorOffset(block) + Sector::UserDataOffset;
}

constexpr std::uint64_t RootDirectoryOffset = BlockOffset(RootDirectorySector); // 51768

// The sector that holds an image offset.
constexpr std::uint64_t SectorOf(std::uint64_t offset) { return offset / Sector::RawSize; }

// Where the user data ends in the sector of an offset that lies in user data.
constexpr std::uint64_t UserDataEndOf(std::uint64_t offset) {
    return BlockOffset(SectorOf(offset - Sector::UserDataOffset)) + Sector::UserDataSize;
}

// Blocks needed for a file of `bytes` bytes.
constexpr std::uint64_t BlocksFor(std::uint64_t bytes) {
    return (bytes + Sector::UserDataSize - 1) / Sector::UserDataSize;
}

} // namespace kitloom::disc
