#pragma once
// Prompts for the windows: each message is a modal QMessageBox over the active window,
// captioned with its own caption or, when that is empty, the application's title.
#include "messages/prompts.h"

namespace kitloom::widgets {

class QtPrompts : public messages::Prompts {
public:
    messages::Answer Show(std::string_view text, std::string_view caption, messages::Icon icon,
                          messages::Buttons buttons) override;
};

} // namespace kitloom::widgets
