#pragma once
// TEX files built in code for tests: a 48-byte header of marked pointer entries and
// eleven blocks back to back, each with its position halfword set.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/byte_order.h"
#include "support/temp_folder.h"

namespace kitloom::testing {

// Block contents in file order: players' texture 1, captain strip palette 1, players'
// palette 1, goalkeepers' palette 1, players' texture 2, captain strip palette 2,
// players' palette 2, goalkeepers' palette 2, mini flags texture, mini flags palette,
// referee texture.
using TexBlockContents = std::array<Bytes, 11>;

// The header entry whose low halfword holds the end of each block, in file order.
inline constexpr std::array<std::size_t, 11> TexEndEntryOfBlock{0, 9, 1, 4, 2, 10, 3, 5, 7, 8, 11};

// A valid TEX file. E6 gets `entry6`; blocks of 20 bytes or more get their position
// halfword (the block's file offset, 20 bytes before its end), overwriting those two bytes.
inline Bytes MakeTexFile(const TexBlockContents& blocks, std::uint32_t entry6 = 0x00C0FFEE) {
    Bytes file(48, 0);
    for (std::size_t k = 0; k < 12; ++k) {
        if (k == 6) continue;
        file[4 * k + 2] = 0x0F;
        file[4 * k + 3] = 0x80;
    }
    WriteLe32(file, 24, entry6);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const std::size_t start = file.size();
        file.insert(file.end(), blocks[b].begin(), blocks[b].end());
        if (blocks[b].size() >= 20) WriteLe16(file, file.size() - 20, static_cast<std::uint16_t>(start));
        WriteLe16(file, 4 * TexEndEntryOfBlock[b], static_cast<std::uint16_t>(file.size() - 32));
    }
    return file;
}

// Blocks of the given lengths, each filled with bytes that name the block and the seed,
// so that a misplaced block is easy to spot.
inline TexBlockContents PatternBlocks(const std::array<std::size_t, 11>& lengths, std::uint8_t seed) {
    TexBlockContents blocks;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        blocks[b].resize(lengths[b]);
        for (std::size_t i = 0; i < lengths[b]; ++i)
            blocks[b][i] = static_cast<std::uint8_t>(seed * 64 + b * 16 + i % 13);
    }
    return blocks;
}

inline constexpr std::array<std::size_t, 11> SmallTexBlockLengths{64, 32, 36, 32, 80, 34, 32, 40, 48, 32, 60};

} // namespace kitloom::testing
