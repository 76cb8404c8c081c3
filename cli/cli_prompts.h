#pragma once
// Prompts for the command-line tool: messages go to stderr, an error as "kitloom-cli: TEXT",
// anything else as its text alone; a question is answered by --yes or --no when one was
// given, else at the terminal, else it counts as No.
#include <cstdio>
#include <optional>

#include "messages/prompts.h"

namespace kitloom::cli {

using messages::Answer;
using messages::Buttons;
using messages::Icon;
using messages::Prompts;

class CliPrompts : public Prompts {
public:
    // presetAnswer: Yes or No for --yes / --no, nothing to ask at the terminal.
    explicit CliPrompts(std::optional<Answer> presetAnswer = std::nullopt, std::FILE* input = stdin,
                        std::FILE* output = stderr);
    Answer Show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) override;

private:
    std::optional<Answer> presetAnswer;
    std::FILE* input;
    std::FILE* output;
};

} // namespace kitloom::cli
