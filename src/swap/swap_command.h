#pragma once
// The swap: one team's TEX file, or a TEX file the user chose, copied over another team's
// TEX file inside the disc image, through a work file. The main window's Proceed button
// and kitloom-cli's swap run it in two steps: the summary the user confirms, then the
// swap itself. Nothing here shows or asks anything.
#include <string>
#include <variant>
#include <vector>

#include "games/team_table.h"
#include "messages/error.h"

namespace kitloom::swap {

// A TEX file the user chose, written instead of a team's file.
struct CustomFile {
    std::string path;
};

// Where the new shirt comes from: a team of the game (its TEX file on the disc) or a
// custom file.
using ShirtSource = std::variant<games::TeamEntry, CustomFile>;

struct Swap {
    games::GameId game = 0;
    std::string imagePath;
    ShirtSource source;
    games::TeamEntry target; // the team whose TEX file is overwritten
    // The shared work folder (DefaultWorkFolder), no separator at the end; empty: a private
    // folder for this swap.
    std::string workFolder;
    // Files the user chose that the swap must leave alone even when it does not read them
    // (the window's custom file while a team is read): a stale work file that is one of them
    // is refused, never removed.
    std::vector<std::string> keep;
};

// What a swap reads and writes, by name: the window keeps them between runs.
struct SwapNames {
    std::string insertTexName;    // the read team's texFileName, or the custom file's path
    std::string overwriteTexName; // the overwritten team's texFileName
    bool customChosen = false;
};
SwapNames NamesOf(const Swap& swap);

// The summary the user confirms, a Yes/No question; an error when a team's file is not a
// bare file name (it becomes part of a disc key and of a path in the work folder).
messages::Result<messages::Message> SwapSummary(const Swap& swap);

// Extracts the read team's TEX file into the work folder and inserts it (or the custom
// file) over the target team's TEX file. Gives what the user is told, in order: what the
// catalogue said on the way, then that the editing succeeded. An error holds every message
// in order too, the catalogue's first, then what it meant for the swap.
messages::Result<std::vector<messages::Message>> RunSwap(const Swap& swap);

// The shared work folder where the system has one ("Temp" in the program's folder on
// Windows, without a trailing separator); empty elsewhere, where every swap works in a
// private folder of its own.
std::string DefaultWorkFolder();

} // namespace kitloom::swap
