#pragma once
// Prompts for the windows: each message is a modal QMessageBox over the active window,
// captioned with its own caption or, when that is empty, the application's title.
#include "platform/prompts.h"

class QWidget;

namespace kitloom::platform {

class QtPrompts : public Prompts {
public:
    Answer Show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) override;
};

} // namespace kitloom::platform
