#pragma once
// --yes/-y and --no/-n for every command that may ask a question, and the prompts that
// answer with them.
#include <CLI/CLI.hpp>

#include "cli/cli_prompts.h"

namespace kitloom::cli {

struct AnswerOptions {
    bool yes = false;
    bool no = false;
};

void AddAnswerOptions(CLI::App* command, AnswerOptions& answers);

// Questions answered by the flag given; with neither, at the terminal, else No.
cli::CliPrompts PromptsFor(const AnswerOptions& answers);

} // namespace kitloom::cli
