#pragma once
// Replaces a file with new contents in one step: the bytes go to a temporary file in the
// same folder, are flushed to disk and then renamed over the target. A failure at any
// point leaves the target as it was.
#include <cstdint>
#include <span>
#include <string>

namespace kitloom::composer {

// False on failure, with a short reason in `error`.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& error);

} // namespace kitloom::composer
