/*
 * Fills both team lists in table order, with Custom first in the read list, so read item i names
 * teams[i-1] and overwrite item i names teams[i].
 */
#include "gui/windows/team_lists.h"

namespace kitloom::gui {

void LoadTeamTable(games::GameId game, games::TeamList& teams, TeamListControl& readList, TeamListControl& overwriteList) {
    games::TeamList loaded = games::TeamsOf(game);
    // An empty table leaves teams and both lists untouched.
    if (loaded.empty()) return;
    teams = std::move(loaded);
    readList.Clear();
    overwriteList.Clear();
    readList.Append(games::CustomItemText);
    for (const games::TeamEntry& team : teams) {
        readList.Append(team.displayName);
        overwriteList.Append(team.displayName);
    }
    readList.SelectQuietly(0);
    overwriteList.SelectQuietly(0);
}

} // namespace kitloom::gui
