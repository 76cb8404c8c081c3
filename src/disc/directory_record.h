#pragma once
// The fixed part of an ISO 9660 directory record (its bytes 2 to 31), kept field by field.
// Each number is stored twice on the disc, once per byte order; both copies are kept as
// the numbers they hold, so on a sound disc the LE and BE field of a pair are equal.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kitloom::disc {

namespace RecordOffset {
// Offsets within a whole directory record.
constexpr std::size_t Length = 0, ExtendedAttributeLength = 1, Body = 2, IdentifierLength = 32, Identifier = 33;
} // namespace RecordOffset

namespace BodyOffset {
// Offsets within the 30-byte body (record byte 2 is body byte 0).
constexpr std::size_t ExtentLocationLE = 0, ExtentLocationBE = 4, DataLengthLE = 8, DataLengthBE = 12,
                      RecordingTime = 16, FileFlags = 23, FileUnitSize = 24, InterleaveGapSize = 25,
                      VolumeSequenceNumberLE = 26, VolumeSequenceNumberBE = 28;
constexpr std::size_t Size = 30;
} // namespace BodyOffset

namespace FileFlag {
constexpr std::uint8_t Plain = 0x00, Hidden = 0x01, Directory = 0x02;
} // namespace FileFlag

struct DirectoryRecordBody {
    std::uint32_t extentLocationLE = 0;
    std::uint32_t extentLocationBE = 0;
    std::uint32_t dataLengthLE = 0;
    std::uint32_t dataLengthBE = 0;
    std::array<std::uint8_t, 7> recordingTime{};
    std::uint8_t fileFlags = 0;
    std::uint8_t fileUnitSize = 0;
    std::uint8_t interleaveGapSize = 0;
    std::uint16_t volumeSequenceNumberLE = 0;
    std::uint16_t volumeSequenceNumberBE = 0;

    static DirectoryRecordBody Parse(std::span<const std::uint8_t, BodyOffset::Size> bytes);
    std::array<std::uint8_t, BodyOffset::Size> Serialise() const;
    // Sets both copies of the size.
    void SetDataLength(std::uint32_t size);
    bool operator==(const DirectoryRecordBody&) const = default;
};

// A directory record met by the walk.
struct DiscFileEntry {
    std::string path;               // catalogue key, such as \BIN\TEX_00.BIN
    std::uint32_t recordOffset = 0; // image offset of record byte 2
    DirectoryRecordBody record;
};

} // namespace kitloom::disc
