#pragma once
// Synthetic disc images and TEX files to try the tool on, and seeds for tests and fuzzing.
// Nothing here comes from a real disc: every byte is made up.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "games/team_table.h"
#include "composer/tex_format.h"
#include "messages/error.h"

namespace kitloom::sample {

// The header of a TEX file of eleven blocks of these lengths (file order), back to back
// from TEX offset 16: every pointer entry but entry 6 carries the mark and its block's
// end, and each block of 20 bytes or more keeps its own start 20 bytes before its end.
// The file holds 48 bytes and the blocks; entry 6 and the blocks' other bytes stay as
// they are.
void WriteTexLayout(std::span<std::uint8_t> file, const std::array<std::size_t, composer::Tex::BlockCount>& blockLengths);

// A TEX file that keeps the header rule: eleven blocks back to back from TEX offset 16,
// each with its position halfword set, and content that differs with `seed`. Sizes differ
// with the seed too; many are over 2048 bytes and not a multiple of it.
std::vector<std::uint8_t> MakeSampleTex(unsigned seed);

// make-sample-image in two steps with the user's answer between them. First the refusals
// before anything is built (no such game; a file at outPath that another Kitloom holds) or
// the question to ask before a file at outPath is replaced (nothing: no file is there).
messages::Result<std::optional<messages::Message>> PrepareSampleImage(games::GameId game, const std::string& outPath);

// Then, unless the user said No: writes a raw image of game g's exact expected size: raw
// signature, an ISO 9660 volume whose root directory is at sector 22, SYSTEM.CNF and
// \BIN\TEX_xx.BIN for every team of the game's table (team i holds MakeSampleTex(i)).
// Written sparse where the file system allows, and whole: an existing file is replaced
// only once the new image is complete, and never while another Kitloom holds it.
messages::Result<void> WriteSampleImage(games::GameId game, const std::string& outPath);

} // namespace kitloom::sample
