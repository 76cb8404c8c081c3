#include "cli/commands.h"

namespace kitloom::cli {

void AddDiscCommands(CLI::App& /*app*/, CommandContext& /*context*/) {}

} // namespace kitloom::cli
