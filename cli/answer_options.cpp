#include "cli/answer_options.h"

#include <optional>

namespace kitloom::cli {

void AddAnswerOptions(CLI::App* command, AnswerOptions& answers) {
    auto* yes = command->add_flag("--yes,-y", answers.yes, "Answer Yes to every question");
    auto* no = command->add_flag("--no,-n", answers.no, "Answer No to every question");
    yes->excludes(no);
}

cli::CliPrompts PromptsFor(const AnswerOptions& answers) {
    std::optional<messages::Answer> preset;
    if (answers.yes) preset = messages::Answer::Yes;
    if (answers.no) preset = messages::Answer::No;
    return cli::CliPrompts(preset);
}

} // namespace kitloom::cli
