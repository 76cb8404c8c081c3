#pragma once
// What each operating system's file source gives the portable part of the file layer.
// Not for use outside src/platform.
#include <filesystem>

namespace kitloom::platform::os {

// The running executable's full path; empty when the system does not tell.
std::filesystem::path ExecutablePath();

} // namespace kitloom::platform::os
