#pragma once
// The one way an operation talks to the user: a message with a caption, an icon and
// buttons, answered with the button pressed. The windows, the command-line tool and
// the tests each bring their own implementation.
#include <string>
#include <string_view>

namespace kitloom::messages {

enum class Icon { None, Error, Information };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

class Prompts {
public:
    virtual ~Prompts() = default;
    // An empty caption means the application's title.
    virtual Answer Show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) = 0;

    // Shorthands for the common shapes.
    void Message(std::string_view text, Icon icon = Icon::None, std::string_view caption = {}) {
        Show(text, caption, icon, Buttons::Ok);
    }
    bool Ask(std::string_view text, Icon icon, std::string_view caption = {}) {
        return Show(text, caption, icon, Buttons::YesNo) == Answer::Yes;
    }
};

} // namespace kitloom::messages
