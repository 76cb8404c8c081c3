#pragma once
// How a catalogue or extraction fuzz input becomes an image file. Byte 0 picks the form:
//
//   even  the rest is the image file, byte for byte (signature, framing and all);
//   odd   the rest is the user data of blocks 22, 23, ... (2048 bytes each, the last one
//         possibly short, which ends the image mid-sector); sector 0 carries the raw
//         signature and every other framing byte is zero.
//
// The second form lets the fuzzer work on directory records directly instead of first
// having to find the signature and 51 KB of system area.
#include <cstdint>
#include <span>
#include <vector>

namespace kitloom::fuzz {

std::vector<std::uint8_t> ImageFromInput(std::span<const std::uint8_t> input);

// The inverse of the odd form for a whole image: its user data from block 22 on.
std::vector<std::uint8_t> InputFromImageBlocks(std::span<const std::uint8_t> image);
// The even form.
std::vector<std::uint8_t> InputFromRawImage(std::span<const std::uint8_t> image);

} // namespace kitloom::fuzz
