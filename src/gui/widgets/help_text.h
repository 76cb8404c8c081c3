#pragma once
// The help texts are stored as one string each, lines joined by '#'. The Info dialog
// shows them line by line; SplitHelpText gives those lines. No Qt here.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kitloom::widgets {

// The help dialog works on a copy of the text in a 2000-byte buffer, terminating zero
// included: anything past the first 1999 characters is not shown.
inline constexpr std::size_t HelpTextBufferSize = 2000;

// Splits at '#' the way strtok does: a run of '#' is one separator and no line is ever
// empty, so a leading or trailing '#' or a "##" adds nothing. A line of one blank stays.
std::vector<std::string> SplitHelpText(std::string_view text);

} // namespace kitloom::widgets
