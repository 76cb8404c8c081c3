/*
 * Checks the fixed team data and its lookups. It covers how a TEX index becomes the two-character
 * number in a TEX_xx.BIN file name, and that each known game's team list pairs its table's names
 * with file names in table order. It also checks that each table's names are unique and short, the
 * expected image size of each game, and the order of the game names. Ids outside the game range
 * must give an empty team list and no image size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "games/team_table.h"

namespace kitloom::games {
namespace {

// An index and the two characters its file name must carry.
struct TexNumberCase {
    unsigned index;
    const char* number;
};
class FormatTexNumberTest : public ::testing::TestWithParam<TexNumberCase> {};
TEST_P(FormatTexNumberTest, GivesTheNumberOfTheFileName) {
    EXPECT_EQ(FormatTexNumber(GetParam().index), GetParam().number);
    EXPECT_EQ(TexFileName(GetParam().index), std::string("TEX_") + GetParam().number + ".BIN");
}
// Indexes 0 to 99 give two decimal digits with a leading zero. From 100 the tens place becomes a
// letter, so 104 gives "A4" and the file name TEX_A4.BIN.
INSTANTIATE_TEST_SUITE_P(DigitBoundaries, FormatTexNumberTest,
                         ::testing::Values(TexNumberCase{0, "00"}, TexNumberCase{9, "09"}, TexNumberCase{10, "10"},
                                           TexNumberCase{40, "40"}, TexNumberCase{99, "99"}, TexNumberCase{100, "A0"},
                                           TexNumberCase{104, "A4"}));

TEST(TeamsOf, EveryTeamWithItsFileInTableOrderAndNoneForAnUnknownGame) {
    for (GameId game = 0; game < GameCount; ++game) {
        const TeamList teams = TeamsOf(game);
        const auto table = TeamTableOf(game);
        ASSERT_EQ(teams.size(), table.size());
        for (std::size_t i = 0; i < teams.size(); ++i) {
            // The file name follows the team's position in the table, not its name.
            EXPECT_EQ(teams[i].texFileName, TexFileName(static_cast<unsigned>(i)));
            EXPECT_EQ(teams[i].displayName, table[i]);
        }
    }
    // Ids below zero or past the last game each give an empty list rather than an error.
    for (GameId game : {-1, 5, 1000}) EXPECT_TRUE(TeamsOf(game).empty()) << game;
}

TEST(TeamTables, NamesAreUniqueAndFitTheirSlots) {
    for (GameId g = 0; g < GameCount; ++g) {
        const auto table = TeamTableOf(g);
        std::set<std::string_view> seen(table.begin(), table.end());
        EXPECT_EQ(seen.size(), table.size()) << "game " << g;
        // A name of more than 19 characters fails here for its game.
        for (std::string_view name : table) EXPECT_LE(name.size(), 19u) << name;
    }
}

TEST(ExpectedImageSize, IsWholeSectorsAndUnknownOutsideTheGameList) {
    EXPECT_EQ(ExpectedImageSize(0), 471698304u);
    EXPECT_EQ(ExpectedImageSize(1), 460683888u);
    EXPECT_EQ(ExpectedImageSize(2), 460683888u);
    EXPECT_EQ(ExpectedImageSize(3), 688933728u);
    EXPECT_EQ(ExpectedImageSize(4), 700453824u);
    // Each size must be a whole number of 2352-byte sectors.
    for (GameId g = 0; g < GameCount; ++g) EXPECT_EQ(*ExpectedImageSize(g) % 2352, 0u);
    EXPECT_FALSE(ExpectedImageSize(-1));
    EXPECT_FALSE(ExpectedImageSize(5));
}

TEST(GameNames, InGameListOrder) {
    EXPECT_EQ(GameNames[0], "Winning Eleven 2000 u-23 Olympic");
    EXPECT_EQ(GameNames[1], "Winning Eleven 2000 J-League");
    EXPECT_EQ(GameNames[2], "Winning Eleven 2000 J-League 2nd");
    EXPECT_EQ(GameNames[3], "ISSPro Evolution 2 (English)");
    EXPECT_EQ(GameNames[4], "ISSPro Evolution 2 (Italiano)");
}

} // namespace
} // namespace kitloom::games
