#pragma once
// How a recovery fuzz input becomes an image and the journal beside it.
//
//   byte 0  bit 0: the journal gets its checksum appended; bit 1: the image's size is
//           written into the journal's header (when it is long enough to hold one), so
//           mutations of the ranges are not all lost to a checksum or a size that no
//           longer matches;
//   byte 1  the image: 1 + (byte & 15) sectors, and 1000 bytes of one more when bit 4 is set;
//   rest    the journal.
#include <cstdint>
#include <span>
#include <vector>

namespace kitloom::fuzz {

namespace RecoveryFlag {
constexpr std::uint8_t Seal = 1, ImageSize = 2;
}

struct RecoveryCase {
    std::vector<std::uint8_t> image;
    std::vector<std::uint8_t> journal;
};

// Nothing but an empty image and journal for an input of fewer than two bytes.
RecoveryCase RecoveryCaseFromInput(std::span<const std::uint8_t> input);
std::vector<std::uint8_t> RecoveryImage(std::uint8_t shape);
std::vector<std::uint8_t> RecoveryInput(std::uint8_t flags, std::uint8_t shape, std::span<const std::uint8_t> journal);

} // namespace kitloom::fuzz
