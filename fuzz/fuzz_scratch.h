#pragma once
// A scratch folder per process, reused by every run of a body: creating and removing
// files in a fresh folder per input would cost more than the code under test.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kitloom::fuzz {

// Created on first use, removed when the process ends normally.
const std::filesystem::path& ScratchFolder();

// Replaces the file with exactly these bytes; aborts when that fails, since a body
// that cannot write its input would silently test nothing.
std::string WriteScratchFile(const std::string& name, std::span<const std::uint8_t> bytes);

// Removes a scratch file if present.
void RemoveScratchFile(const std::string& name);

} // namespace kitloom::fuzz
