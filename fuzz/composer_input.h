#pragma once
// How a composer fuzz input is cut into a composition: a flags byte, one byte per slot,
// then the source files, each but the last after a 16-bit little-endian length.
//
//   byte 0        bits 0-1: number of sources - 1; bit 2: the new file overwrites source 0;
//                 bit 3: answer No to the confirmation
//   bytes 1..11   slot k: bits 0-1 source index (modulo the count), bits 2-4 part index
//                 (out-of-range parts are possible and must be refused cleanly)
//   then          the sources
#include <cstdint>
#include <span>
#include <vector>

namespace kitloom::fuzz {

constexpr std::size_t ComposerSlotCount = 11;

struct ComposerInput {
    std::vector<std::vector<std::uint8_t>> sources;
    std::uint8_t slotSource[ComposerSlotCount] = {};
    std::uint8_t slotPart[ComposerSlotCount] = {};
    bool overwriteFirstSource = false;
    bool declineConfirmation = false;
};

ComposerInput DecodeComposerInput(std::span<const std::uint8_t> input);
std::vector<std::uint8_t> EncodeComposerInput(const ComposerInput& composition);

} // namespace kitloom::fuzz
