#include "cli/answer_options.h"

#include <optional>

namespace kitloom::cli {

void AddAnswerOptions(CLI::App* command, AnswerOptions& answers) {
    auto* yes = command->add_flag("--yes,-y", answers.yes, "Answer Yes to every question");
    auto* no = command->add_flag("--no,-n", answers.no, "Answer No to every question");
    yes->excludes(no);
}

platform::CliPrompts PromptsFor(const AnswerOptions& answers) {
    std::optional<platform::Answer> preset;
    if (answers.yes) preset = platform::Answer::Yes;
    if (answers.no) preset = platform::Answer::No;
    return platform::CliPrompts(preset);
}

} // namespace kitloom::cli
