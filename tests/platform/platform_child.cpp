// The other process of the platform tests. Usage:
//   platform_child about [ARGUMENT...]
//       prints its folder, its title and its arguments after "about", one a line, as UTF-8
//   platform_child hold-folder FOLDER READY
//       takes FOLDER's lock, creates the file READY, and holds the lock until READY is
//       removed, as another Kitloom in the middle of a swap
//   platform_child try-folder FOLDER
//       takes FOLDER's lock and lets it go at once
// Exit status: 0 done, 1 the lock was held elsewhere, 2 usage error.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/program_folder.h"
#include "support/child_process.h"

namespace {

using namespace kitloom;

constexpr int Done = 0, Held = 1, Usage = 2;
constexpr std::chrono::seconds LongestHold{120};

void PrintLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

int About(const std::vector<std::string>& arguments) {
    PrintLine(platform::PathToUtf8(platform::ProgramFolder()));
    PrintLine(platform::ApplicationTitle());
    for (std::size_t i = 2; i < arguments.size(); ++i) PrintLine(arguments[i]);
    return Done;
}

int HoldFolder(const std::vector<std::string>& arguments) {
    const auto lock = platform::FolderLock::TryAcquire(platform::PathFromUtf8(arguments[2]));
    if (!lock) return Held;
    return testing::SignalReadyAndWait(platform::PathFromUtf8(arguments[3]), LongestHold) ? Done : Usage;
}

} // namespace

int main(int argc, char** argv) {
    // The wide command line on Windows, so arguments outside the code page arrive whole.
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    const std::string mode = arguments.size() > 1 ? arguments[1] : "";
    if (mode == "about") return About(arguments);
    if (mode == "hold-folder" && arguments.size() == 4) return HoldFolder(arguments);
    if (mode == "try-folder" && arguments.size() == 3)
        return platform::FolderLock::TryAcquire(platform::PathFromUtf8(arguments[2])) ? Done : Held;
    return Usage;
}
