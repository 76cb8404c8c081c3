// The main window's team lists, filled from a game's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui/windows/team_lists.h"

namespace kitloom::gui {
namespace {

// A drop-down list that remembers what it holds and how it was told to select.
class RecordingList : public TeamListControl {
public:
    std::vector<std::string> items;
    // -1 after Clear, until SelectQuietly records an index.
    int selected = -1;
    // Counts every Clear, so a test can tell a reload from a call that changed nothing.
    int clears = 0;
    void Clear() override {
        items.clear();
        selected = -1;
        ++clears;
    }
    void Append(std::string_view text) override { items.emplace_back(text); }
    void SelectQuietly(int index) override { selected = index; }
};

struct TeamCase {
    games::GameId game;
    std::size_t index;
    const char* texFileName;
    const char* displayName;
};
class TeamSpelling : public ::testing::TestWithParam<TeamCase> {};
// The read list starts with an extra "Custom" entry, so a team sits one place further down there
// than in the team table and in the overwrite list.
TEST_P(TeamSpelling, LoadedEntryHasTheTableNameAndFile) {
    const TeamCase& c = GetParam();
    games::TeamList teams;
    RecordingList readList, overwriteList;
    LoadTeamTable(c.game, teams, readList, overwriteList);
    ASSERT_LT(c.index, teams.size());
    EXPECT_EQ(teams[c.index].texFileName, c.texFileName);
    EXPECT_EQ(teams[c.index].displayName, c.displayName);
    EXPECT_EQ(overwriteList.items[c.index], c.displayName);
    EXPECT_EQ(readList.items[c.index + 1], c.displayName);
}
// Indexes of 100 and above put a letter in the file name: 100 gives TEX_A0.BIN and 103 gives
// TEX_A3.BIN. Display names are checked exactly as the table spells them.
INSTANTIATE_TEST_SUITE_P(
    NamesAsTheGamesSpellThem, TeamSpelling,
    ::testing::Values(TeamCase{1, 0, "TEX_00.BIN", "Kashima Antlers"},
                      TeamCase{1, 1, "TEX_01.BIN", "Jef United Chihara"}, TeamCase{1, 8, "TEX_08.BIN", "Jubilo Iwata"},
                      TeamCase{1, 11, "TEX_11.BIN", "Gamba Osaka"}, TeamCase{2, 38, "TEX_38.BIN", "Barcellona"},
                      TeamCase{2, 39, "TEX_39.BIN", "Vasco de Gama"}, TeamCase{1, 40, "TEX_40.BIN", "Edit Team Shirt"},
                      TeamCase{0, 0, "TEX_00.BIN", "EIRE"}, TeamCase{3, 9, "TEX_09.BIN", "Netherland"},
                      TeamCase{4, 12, "TEX_12.BIN", "Czecho"}, TeamCase{0, 52, "TEX_52.BIN", "Soudi Arabia"},
                      TeamCase{3, 80, "TEX_80.BIN", "Vasco Da Gama"}, TeamCase{0, 99, "TEX_99.BIN", "U-23 Kuwait"},
                      TeamCase{0, 100, "TEX_A0.BIN", "Secret 1"}, TeamCase{4, 103, "TEX_A3.BIN", "U-23 Australia"},
                      TeamCase{0, 104, "TEX_A4.BIN", "Edit Team Shirt"}));

struct CountCase {
    games::GameId game;
    std::size_t teams;
    const char* first;
};
class LoadCounts : public ::testing::TestWithParam<CountCase> {};
// Games 0, 3 and 4 have 105 teams, and games 1 and 2 have 41. The read list holds one more item,
// for "Custom", and both lists end up with their first item selected.
TEST_P(LoadCounts, FillsBothListsAndSelectsTheirFirstItems) {
    const CountCase& c = GetParam();
    games::TeamList teams;
    RecordingList readList, overwriteList;
    LoadTeamTable(c.game, teams, readList, overwriteList);
    ASSERT_EQ(teams.size(), c.teams);
    ASSERT_EQ(readList.items.size(), c.teams + 1);
    ASSERT_EQ(overwriteList.items.size(), c.teams);
    EXPECT_EQ(readList.items[0], "Custom");
    EXPECT_EQ(readList.items[1], c.first);
    EXPECT_EQ(overwriteList.items[0], c.first);
    EXPECT_EQ(readList.selected, 0);
    EXPECT_EQ(overwriteList.selected, 0);
    // Each team's file name is the one TexFileName gives for its index.
    for (std::size_t i = 0; i < teams.size(); ++i)
        EXPECT_EQ(teams[i].texFileName, games::TexFileName(static_cast<unsigned>(i)));
}
INSTANTIATE_TEST_SUITE_P(EveryGame, LoadCounts,
                         ::testing::Values(CountCase{0, 105, "EIRE"}, CountCase{1, 41, "Kashima Antlers"},
                                           CountCase{2, 41, "Kashima Antlers"}, CountCase{3, 105, "EIRE"},
                                           CountCase{4, 105, "EIRE"}));

// Three loads leave exactly game 1's lists with a single "Custom" entry, so each load clears
// before it fills.
TEST(LoadTeamTable, LoadingAgainReplacesInsteadOfAdding) {
    games::TeamList teams;
    RecordingList readList, overwriteList;
    LoadTeamTable(0, teams, readList, overwriteList);
    LoadTeamTable(1, teams, readList, overwriteList);
    LoadTeamTable(1, teams, readList, overwriteList);
    EXPECT_EQ(teams.size(), 41u);
    EXPECT_EQ(readList.items.size(), 42u);
    EXPECT_EQ(overwriteList.items.size(), 41u);
    EXPECT_EQ(std::count(readList.items.begin(), readList.items.end(), "Custom"), 1);
}

// After one valid load, the identifiers -1, 5 and 1000 are refused without touching anything. The
// lists are not cleared a second time, and the selection set by hand is kept.
TEST(LoadTeamTable, UnknownGameChangesNothing) {
    games::TeamList teams;
    RecordingList readList, overwriteList;
    LoadTeamTable(2, teams, readList, overwriteList);
    readList.SelectQuietly(5);
    for (games::GameId g : {-1, 5, 1000}) {
        LoadTeamTable(g, teams, readList, overwriteList);
        EXPECT_EQ(teams.size(), 41u);
        EXPECT_EQ(readList.items.size(), 42u);
        EXPECT_EQ(readList.clears, 1);
        EXPECT_EQ(readList.selected, 5);
    }
}

} // namespace
} // namespace kitloom::gui
