#pragma once
#include <filesystem>
#include <string>

namespace kitloom::platform {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

// The executable's file name without its extension ("Kitloom"); the caption of
// messages that carry no caption of their own.
std::string ApplicationTitle();

// Overrides ApplicationTitle(), for programs that are not the desktop program itself.
void SetApplicationTitle(std::string title);

} // namespace kitloom::platform
