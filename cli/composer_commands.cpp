#include "cli/commands.h"

namespace kitloom::cli {

void AddComposerCommands(CLI::App& /*app*/, CommandContext& /*context*/) {}

} // namespace kitloom::cli
