#pragma once
// A shirt set on the user's disk: a folder of TEX files named as on the disc (TEX_05.BIN),
// one per team, any subset of a game's teams, and teams.txt, the index export writes so a
// person can see what is inside. Nothing here reads or writes an image.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "games/team_table.h"
#include "messages/error.h"

namespace kitloom::shirt_sets {

inline constexpr std::string_view IndexFileName = "teams.txt";

// The team of `game` whose TEX file a folder entry named `name` is: the disc's name in any
// letter case, since people rename files and some systems ignore case. Nothing for any other
// name.
std::optional<std::size_t> TeamOfFileName(games::GameId game, std::string_view name);

// One team's file in a set folder, under the name it has there.
struct SetFile {
    std::size_t team = 0;
    std::string name; // as in the folder: TEX_05.BIN, tex_05.bin
    std::string path; // UTF-8
};

struct SetFolder {
    std::string folder;
    std::vector<SetFile> files;          // in team order, one per team
    std::vector<std::string> ignored;    // entries that belong to no team, sorted
    std::optional<messages::Message> indexNotice; // teams.txt is there but not as export writes it
};

// The files of a set, checked as far as the folder goes: a folder that does not exist, is a
// file, holds no team's file, or holds two files for one team (TEX_05.BIN and tex_05.bin) is
// an error that names the folder or every team at fault. teams.txt is never needed.
messages::Result<SetFolder> ReadSetFolder(games::GameId game, const std::string& folder);

// One line of teams.txt.
struct IndexLine {
    std::size_t team = 0;
    std::string fileName;
    std::uint64_t size = 0;
};

// teams.txt: the game's name, then per line the team's index, its file name, its name and
// the file's size, separated by tabs.
std::string FormatIndex(games::GameId game, std::span<const IndexLine> lines);
// Whether text is an index as FormatIndex writes it for this game.
bool IndexWellFormed(games::GameId game, std::string_view text);

// A team's shirts to write into a set.
struct SetEntry {
    std::size_t team = 0;
    std::vector<std::uint8_t> bytes;
};

// The entries of a folder that writing these teams (and teams.txt) would replace; empty for a
// folder that does not exist yet. An error for a folder that is a file or cannot be read.
messages::Result<std::vector<std::string>> FilesWritingWouldReplace(games::GameId game, const std::string& folder,
                                                                     std::span<const SetEntry> entries);

// Writes a set: the folder is made when missing, each team's file is written whole (a file
// that was there stays as it was until its new bytes are complete), teams.txt last. A team
// whose file is in the folder under another letter case keeps that name. `imagePath` is the
// image the bytes come from: a set file that is the image itself, under any name, is refused
// before anything is written. Gives the names written, teams.txt last.
messages::Result<std::vector<std::string>> WriteSet(games::GameId game, const std::string& folder,
                                                    std::span<const SetEntry> entries, const std::string& imagePath);

} // namespace kitloom::shirt_sets
