#pragma once
// The five supported games and the team tables whose positions name the TEX files on
// each game's disc. Everything here is compiled in.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kitloom::games {

// Position of a game in the game list, 0 to 4.
using GameId = std::int32_t;

constexpr GameId GameCount = 5;

// The game names, in the order in which the game list shows them.
extern const std::array<std::string_view, GameCount> GameNames;

extern const std::array<std::string_view, 41> JLeagueTable;
extern const std::array<std::string_view, 105> InternationalTable;

// Item 0 of the read list: a TEX file chosen by the user instead of a team.
constexpr std::string_view CustomItemText = "Custom";

// The team names of game g in table order; empty for a GameId outside 0..4.
std::span<const std::string_view> TeamTableOf(GameId game);

// "00".."09", "10".."99", then "A0", "A1", ... for 100 and up.
std::string FormatTexNumber(unsigned index);

// "TEX_" + FormatTexNumber(index) + ".BIN".
std::string TexFileName(unsigned index);

struct TeamEntry {
    std::string texFileName; // bare file name on the disc, such as TEX_07.BIN
    std::string displayName;
};

// Position i holds team index i of the loaded game's table.
using TeamList = std::vector<TeamEntry>;

// Game g's teams in table order, each with its TEX file; empty for a GameId outside 0..4.
TeamList TeamsOf(GameId game);

// The exact byte size of game g's raw disc image; nothing for a GameId outside 0..4.
std::optional<std::uint32_t> ExpectedImageSize(GameId game);

} // namespace kitloom::games
