#pragma once
// Each group of kitloom-cli commands registers itself on the app. A command's callback
// stores its exit status in `exitCode`: 0 success, 1 failure (2, a usage error, comes
// from the parser or from UsageError below).
#include <CLI/CLI.hpp>
#include <string>

namespace kitloom::cli {

struct CommandContext {
    int exitCode = 0;
};

// Thrown from a callback for a usage error that the parser itself cannot see
// (an unknown team name, say); main prints it and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void AddDiscCommands(CLI::App& app, CommandContext& context);     // ls, extract, insert
void AddSwapCommands(CLI::App& app, CommandContext& context);     // games, teams, checks, swap, sample image
void AddComposerCommands(CLI::App& app, CommandContext& context); // tex-info, compose
void AddHealthCommands(CLI::App& app, CommandContext& context);   // verify, repair
void AddShirtSetCommands(CLI::App& app, CommandContext& context); // export-shirts, apply-shirts

} // namespace kitloom::cli
