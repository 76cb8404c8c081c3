#pragma once
// What the running program knows about itself: its folder, its title, its arguments.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kitloom::platform {

// The folder that holds the running executable.
std::filesystem::path ProgramFolder();

// Where a swap keeps its work file while it runs, on a system where a program may keep it
// beside itself: "Temp" in the program's folder on Windows. Nothing on Linux and macOS,
// where an installed program must never write beside its executable; each swap makes a
// private folder of its own there instead.
std::optional<std::filesystem::path> WorkFolderBesideProgram();

// The executable's file name without its extension ("Kitloom"); the caption of
// messages that carry no caption of their own.
std::string ApplicationTitle();

// Overrides ApplicationTitle(), for programs that are not the desktop program itself.
void SetApplicationTitle(std::string title);

// main's arguments as UTF-8 text, the program's name first.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace kitloom::platform
