#include "cli/cli_prompts.h"

#include <cctype>
#include <string>

#include "platform/console.h"
#include "platform/file.h"
#include "platform/program_folder.h"

namespace kitloom::cli {

CliPrompts::CliPrompts(std::optional<Answer> presetAnswer, std::FILE* input, std::FILE* output)
    : presetAnswer(presetAnswer), input(input), output(output) {}

Answer CliPrompts::Show(std::string_view text, std::string_view /*caption*/, Icon icon, Buttons buttons) {
    // A window's caption says nothing a terminal needs: an error is marked as the program's,
    // as command-line tools mark theirs, and anything else is printed as it is.
    if (icon == Icon::Error) platform::Print(output, "kitloom-cli: ");
    platform::Print(output, "%.*s\n", static_cast<int>(text.size()), text.data());
    if (buttons == Buttons::Ok) {
        std::fflush(output);
        return Answer::Ok;
    }
    if (presetAnswer) {
        platform::Print(output, "> %s\n", *presetAnswer == Answer::Yes ? "yes" : "no");
        std::fflush(output);
        return *presetAnswer;
    }
    if (!platform::IsTerminal(input)) {
        platform::WriteText(output, "> no (no terminal to ask; pass --yes to agree)\n");
        std::fflush(output);
        return Answer::No;
    }
    for (;;) {
        platform::WriteText(output, "[y/n] ");
        std::fflush(output);
        std::string line;
        int c;
        while ((c = std::fgetc(input)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
        if (!line.empty()) {
            const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(line.front())));
            if (first == 'y') return Answer::Yes;
            if (first == 'n') return Answer::No;
        }
        if (c == EOF) return Answer::No;
    }
}

} // namespace kitloom::cli
