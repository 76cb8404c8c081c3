#pragma once
// Prompts for the windows: each message is a modal QMessageBox over the active window,
// captioned with its own caption or, when that is empty, the application's title.
#include "platform/prompts.h"

namespace kitloom::widgets {

class QtPrompts : public platform::Prompts {
public:
    platform::Answer Show(std::string_view text, std::string_view caption, platform::Icon icon,
                          platform::Buttons buttons) override;
};

} // namespace kitloom::widgets
