#pragma once
// What each operating system's file source gives the portable part of the file layer.
// Not for use outside src/platform.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

namespace kitloom::platform::os {

// The running executable's full path; empty when the system does not tell.
std::filesystem::path ExecutablePath();

// The reason the last system call of this thread failed.
std::error_code LastError();

// Whether `target` may be replaced by a new file: false, with the reason, for a folder or
// a file this user may not write (renaming over it would sidestep its protection).
bool MayReplace(const std::filesystem::path& target, std::error_code& error);

// A new, empty temporary file in `target`'s folder, hidden where names can hide, with the
// permissions (or access list and attributes) a replacement of `target` keeps: its handle.
std::optional<std::intptr_t> MakeTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& temp,
                                                 std::error_code& error);

// Renames the closed temporary file over `target` in one step and makes that durable.
bool MoveOver(const std::filesystem::path& temp, const std::filesystem::path& target, std::error_code& error);

} // namespace kitloom::platform::os
