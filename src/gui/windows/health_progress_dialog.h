#pragma once
// Verify and Repair of the image chosen in the main window, from its context menu. The scan
// runs under a modal progress dialog whose Cancel stops it (nothing is written then); the
// summary kitloom-cli prints follows as one message through the prompts, and Repair asks
// its question through them first, as the command does.
#include <string>

#include "messages/prompts.h"

class QWidget;

namespace kitloom::gui {

enum class HealthAction { Verify, Repair };

// An empty imagePath means no image is chosen: the user is told to choose one.
void RunHealthAction(HealthAction action, QWidget* parent, const std::string& imagePath, messages::Prompts& prompts);

} // namespace kitloom::gui
