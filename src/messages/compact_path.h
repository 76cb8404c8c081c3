#pragma once
// Shortening of a path for a one-line label: CompactPath("/home/ann/games/we2000/IMAGE.BIN", 20)
// gives "/home/ann/.../IMAGE.BIN"-like text of at most 19 characters. The limit counts a
// terminating zero, as the labels' sizes are given that way. Paths are UTF-8; a character
// is one code point, however many bytes it takes, and is never cut in two.
#include <cstddef>
#include <string>
#include <string_view>

namespace kitloom::messages {

// At most limit - 1 characters. A path that fits is returned unchanged; a longer one keeps
// its file name (and the separator before it) and gives up part of its folder to "...".
// When not even "..." and the file name fit, the file name is cut too and ends in "...".
std::string CompactPath(std::string_view path, std::size_t limit);

} // namespace kitloom::messages
