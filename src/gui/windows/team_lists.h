#pragma once
// The main window's two team lists: the read list offers "Custom" and then every team of
// the game, the overwrite list every team. Positions in them are the window's business;
// the swap itself takes teams.
#include <string_view>

#include "games/team_table.h"

namespace kitloom::gui {

// What a drop-down list must offer to the loader; the window's lists and test doubles
// implement it.
class TeamListControl {
public:
    virtual ~TeamListControl() = default;
    virtual void Clear() = 0;
    // Lists are not sorted: items keep the order in which they were appended.
    virtual void Append(std::string_view text) = 0;
    // Selects item `index` without raising the list's own selection-change handling.
    virtual void SelectQuietly(int index) = 0;
};

// Replaces the team list and both drop-down lists by game g's table: the read list gets
// "Custom" and then every team, the overwrite list every team; both select item 0.
// An unknown game changes nothing.
void LoadTeamTable(games::GameId game, games::TeamList& teams, TeamListControl& readList, TeamListControl& overwriteList);

} // namespace kitloom::gui
