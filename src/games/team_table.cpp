/*
 * Holds the compiled-in game names, the two team tables and each game's raw image size, and turns
 * a game's position into its list of teams. TeamTableOf picks a table by game, TeamsOf pairs each
 * table position with the TEX file name that TexFileName builds from that position, and
 * ExpectedImageSize reads the size array after a range check. Nothing here changes once the
 * program runs.
 */
#include "games/team_table.h"

namespace kitloom::games {

// In GameId order: position g names the game whose table TeamTableOf picks and whose size
// ImageSizes holds at g.
const std::array<std::string_view, GameCount> GameNames = {
    "Winning Eleven 2000 u-23 Olympic", "Winning Eleven 2000 J-League", "Winning Eleven 2000 J-League 2nd",
    "ISSPro Evolution 2 (English)",     "ISSPro Evolution 2 (Italiano)",
};

// Position i is the team whose file is "TEX_" + FormatTexNumber(i) + ".BIN", so its 41 entries run
// from TEX_00.BIN to TEX_40.BIN.
const std::array<std::string_view, 41> JLeagueTable = {
    "Kashima Antlers",    "Jef United Chihara", "Kashiwa Reysol",     "F.C. Tokyo",
    "Verdy Kawasaki",     "Kawasaki Frontale",  "Yokohama Marinos",   "Shimizu S-Pulse",
    "Jubilo Iwata",       "Nagoya Grampus 8",   "Kyoto Purple Sanga", "Gamba Osaka",
    "Cerezo Osaka",       "Vissel Kobe",        "Sanfrecce Hiroshima", "Avispa Fukuoka",
    "Consadole Sapporo",  "Vegalta Sendai",     "Montedio Yamagata",  "Mito Holly Hock",
    "Urawa Red Diamonds", "Ohmiya Ardija",      "Bellmare Hiratsuka", "Vantforet Kofu",
    "Albirex Niigata",    "Sagan Tosu",         "Ohita Trinita",      "J1 East",
    "J1 West",            "J2 East",            "J2 West",            "Japan Dreams",
    "World Dreams",       "Manchester United",  "Arsenal",            "Milan",
    "Juventus",           "Roma",               "Barcellona",         "Vasco de Gama",
    "Edit Team Shirt",
};

// Read by games 0, 3 and 4; with 105 entries it reaches past 99, so its last entry, index 104, is
// TEX_A4.BIN.
const std::array<std::string_view, 105> InternationalTable = {
    "EIRE",            "North Ireland",     "Scotland",        "Wales",
    "England",         "Portugal",          "Spain",           "France",
    "Belgium",         "Netherland",        "Switzerland",     "Italy",
    "Czecho",          "Germany",           "Denmark",         "Norway",
    "Sweden",          "Finland",           "Poland",          "Slovakia",
    "Austria",         "Hungary",           "Slovenia",        "Croatia",
    "Yugoslavia",      "Romania",           "Bulgaria",        "Greece",
    "Turkey",          "Ukraine",           "Russia",          "Morocco",
    "Tunisia",         "Egypt",             "Nigeria",         "Cameroon",
    "South Africa",    "U.S.A.",            "Mexico",          "Jamaica",
    "Colombia",        "Brazil",            "Peru",            "Chile",
    "Paraguay",        "Uruguay",           "Argentina",       "Japan",
    "Korea",           "China",             "Iran",            "U.A.E.",
    "Soudi Arabia",    "Australia",         "Euro All Stars",  "World All Stars",
    "Euro Classics",   "World Classics",    "Manchester UTD",  "Arsenal",
    "Chelsea",         "Liverpool",         "Leeds",           "West Ham",
    "Barcelona",       "Real Madrid",       "Valencia",        "Monaco",
    "Marseille",       "Ajax",              "Inter",           "Juventus",
    "Milan",           "Lazio",             "Parma",           "Fiorentina",
    "Roma",            "Borussia Dortmund", "Bayern Munchen",  "Bayer Leverkusen",
    "Vasco Da Gama",   "River Plate",       "U-23 Spain",      "U-23 Italy",
    "U-23 Czecho",     "U-23 Slovakia",     "U-23 Morocco",    "U-23 Nigeria",
    "U-23 Cameroon",   "U-23 South Africa", "U-23 U.S.A.",     "U-23 Honduras",
    "U-23 Brazil",     "U-23 Chile",        "U-23 Japan",      "U-23 Korea",
    "U-23 China",      "U-23 Thailand",     "U-23 Kazakhstan", "U-23 Kuwait",
    "Secret 1",        "Secret 2",          "Secret 3",        "U-23 Australia",
    "Edit Team Shirt",
};

namespace {

// Bytes, in GameNames order; games 1 and 2 share one size.
constexpr std::array<std::uint32_t, GameCount> ImageSizes = {471698304, 460683888, 460683888, 688933728,
                                                              700453824};

} // namespace

std::span<const std::string_view> TeamTableOf(GameId game) {
    switch (game) {
    // Any other value gives an empty span, which TeamsOf turns into an empty list.
    case 1:
    case 2: return JLeagueTable;
    case 0:
    case 3:
    case 4: return InternationalTable;
    default: return {};
    }
}

std::string FormatTexNumber(unsigned index) {
    std::string text;
    // Example: 104 becomes "A" followed by 4, giving "A4"; 7 gets a leading '0', giving "07"; 42
    // stays "42".
    if (index >= 100) {
        text = 'A';
        index -= 100;
    } else if (index < 10) {
        text = '0';
    }
    return text.append(std::to_string(index));
}

std::string TexFileName(unsigned index) { return "TEX_" + FormatTexNumber(index) + ".BIN"; }

TeamList TeamsOf(GameId game) {
    const std::span<const std::string_view> table = TeamTableOf(game);
    TeamList teams;
    teams.reserve(table.size());
    // The loop counter is the table position, so each entry's file name matches the team at that
    // slot.
    for (std::size_t i = 0; i < table.size(); ++i) teams.push_back({TexFileName(static_cast<unsigned>(i)), std::string(table[i])});
    return teams;
}

std::optional<std::uint32_t> ExpectedImageSize(GameId game) {
    // Checked before the cast, so a negative id never turns into a huge size_t index.
    if (game < 0 || game >= GameCount) return std::nullopt;
    return ImageSizes[static_cast<std::size_t>(game)];
}

} // namespace kitloom::games
