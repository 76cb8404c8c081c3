#pragma once
// What the running program knows about itself: its folder, its title, its arguments.
#include <filesystem>
#include <string>
#include <vector>

namespace kitloom::platform {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

// The executable's file name without its extension ("Kitloom"); the caption of
// messages that carry no caption of their own.
std::string ApplicationTitle();

// Overrides ApplicationTitle(), for programs that are not the desktop program itself.
void SetApplicationTitle(std::string title);

// main's arguments as UTF-8 text, the program's name first.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace kitloom::platform
