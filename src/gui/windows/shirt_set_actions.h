#pragma once
// Shirt sets from the main window: "Export all shirts..." and "Apply shirts from folder..."
// in its menu, and a folder dropped on it. Each asks what kitloom-cli asks (the folder
// through the folder dialog, the summary, whether to keep a backup and where) and shows the
// core's answer in message boxes.
#include <string>

#include "games/team_table.h"
#include "messages/file_dialogs.h"
#include "messages/prompts.h"

namespace kitloom::gui {

// The window's choices a set works on: the game, and the accepted image (empty when none).
struct ShirtSetChoice {
    games::GameId game = 0;
    std::string imagePath;
};

void ExportAllShirts(const ShirtSetChoice& choice, messages::Prompts& prompts, messages::FileDialogs& dialogs);
void ApplyShirtsFromFolder(const ShirtSetChoice& choice, messages::Prompts& prompts, messages::FileDialogs& dialogs);
// A folder dropped on the window: asks whether to apply it, then applies it as the menu does.
void OfferToApplyFolder(const ShirtSetChoice& choice, const std::string& folder, messages::Prompts& prompts,
                        messages::FileDialogs& dialogs);

} // namespace kitloom::gui
