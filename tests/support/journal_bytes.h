#pragma once
// Journals written byte by byte, well formed or not, and what recovery must make of any
// journal beside an image: a model kept apart from the disc engine's own reader, for the
// tests and the fuzz target to hold it to.
//
// The layout: "KITLOOM-JOURNAL1", the image's size (8 bytes), the number of ranges (4);
// per range its image offset (8), its length (4) and that many original bytes; last, the
// CRC-32 of all before it. Numbers are little-endian.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kitloom::testing {

struct JournalRange {
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> lengthField;  // the length it claims, when not bytes.size()
};

struct JournalFields {
    std::uint64_t imageSize = 0;
    std::vector<JournalRange> ranges;
    std::optional<std::uint32_t> countField;  // the count it claims, when not ranges.size()
};

// The journal's bytes, checksum included.
std::vector<std::uint8_t> EncodeJournal(const JournalFields& fields);

// The checksum the last four bytes of a journal must hold.
std::uint32_t JournalChecksum(std::span<const std::uint8_t> journalWithoutChecksum);

enum class JournalFate {
    Discarded,   // no valid checksum: removed without a word, the image untouched
    OtherImage,  // recorded for an image of another size: kept, the image untouched
    Refused,     // complete, but not what Kitloom writes for this image: kept, the image untouched
    Restored,    // its ranges are written back and it is removed
};

struct ExpectedRecovery {
    JournalFate fate = JournalFate::Discarded;
    std::vector<std::uint8_t> image;  // the image afterwards
};

// What recovery must do with `journal` beside `image`. A journal is restored only when
// it is one Kitloom writes for this image: every range one whole sector at a sector
// boundary, inside the image, after the range before it, and nothing else in the file.
ExpectedRecovery ExpectRecovery(std::span<const std::uint8_t> journal, std::span<const std::uint8_t> image);

} // namespace kitloom::testing
