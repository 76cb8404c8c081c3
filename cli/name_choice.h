#pragma once
// Games and teams named on the command line: by number or by name in any letter case.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "games/team_table.h"

namespace kitloom::cli {

// An index into `names`, or a name in any case. A number outside the list is a usage error
// that gives the valid range; any other text one that offers the closest names.
std::size_t Resolve(const std::string& text, std::span<const std::string_view> names, const char* what);

games::GameId ResolveGame(const std::string& text);

} // namespace kitloom::cli
