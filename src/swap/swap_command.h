#pragma once
// The swap command behind the main window's Proceed button, without any window: it
// checks the choices, asks the user to confirm a summary, and copies one TEX file over
// another inside the disc image through a work file. The command-line tool runs the same.
#include <string>

#include "games/team_table.h"
#include "messages/prompts.h"

namespace kitloom::swap {

// The window's choices at the moment Proceed is pressed.
struct SwapRequest {
    std::string gameName;      // text of the game list's selected item
    std::string imagePath;     // the accepted image, if any
    std::string customTexPath; // empty when no custom file was chosen
    bool imageAccepted = false;
    int readSelection = -1;      // -1: nothing selected; 0: "Custom"; s >= 1: team s - 1
    int overwriteSelection = -1; // -1: nothing selected; s: team s
    const games::TeamList* teams = nullptr;
    // The shared work folder (DefaultWorkFolder), no separator at the end; empty: a private
    // folder for this swap.
    std::string workFolder;
};

// What ConfirmSwap decided; the window keeps these between runs.
struct SwapNames {
    std::string insertTexName;    // the read team's texFileName, or the custom file's path
    std::string overwriteTexName; // the overwritten team's texFileName
    bool customChosen = false;
};

// Shows the summary and asks Yes or No. False after No, or when a list has no
// selection (or a selection without a team behind it), with a message.
bool ConfirmSwap(const SwapRequest& request, SwapNames& names, messages::Prompts& prompts);

// The Proceed button: checks the choices, confirms, then extracts the read team's TEX
// file into the work folder and inserts it (or the custom file) over the overwritten
// team's TEX file. True only when the image was changed as the summary said.
bool RunSwapCommand(const SwapRequest& request, SwapNames& names, messages::Prompts& prompts);

// The shared work folder where the system has one ("Temp" in the program's folder on
// Windows, without a trailing separator); empty elsewhere, where every swap works in a
// private folder of its own.
std::string DefaultWorkFolder();

} // namespace kitloom::swap
