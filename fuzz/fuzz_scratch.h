#pragma once
// A scratch folder per process for the files a body hands the disc engine (sources to
// insert, extracted files), reused by every run: creating and removing a fresh folder per
// input would cost more than the code under test.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kitloom::fuzz {

// The path of a scratch file, as UTF-8 text. The folder is made on first use and removed
// when the process ends normally.
std::string ScratchPath(const std::string& name);

// Replaces the file with exactly these bytes; aborts when that fails, since a body
// that cannot write its input would silently test nothing.
std::string WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes);

// The whole file at a path WriteScratchFile or ScratchPath gave; nothing when there is
// none or it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadScratchFile(const std::string& path);

// Removes a scratch file if present.
void RemoveScratchFile(const std::string& name);

} // namespace kitloom::fuzz
