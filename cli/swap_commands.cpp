#include "cli/commands.h"

namespace kitloom::cli {

void AddSwapCommands(CLI::App& /*app*/, CommandContext& /*context*/) {}

} // namespace kitloom::cli
