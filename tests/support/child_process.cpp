#include "support/child_process.h"

#include <thread>

#include "platform/file.h"

namespace kitloom::testing {

HoldingChild::HoldingChild(const std::string& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& readyFile)
    : ready(readyFile) {
    child = std::async(std::launch::async, [program, arguments] { return RunChild(program, arguments, std::chrono::minutes(2)); });
    while (!platform::FileExists(ready) && child.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
    }
    holding = platform::FileExists(ready);
}

ChildResult HoldingChild::Release() {
    if (!child.valid()) return {};
    platform::RemoveFile(ready);
    return child.get();
}

bool SignalReadyAndWait(const std::filesystem::path& readyFile, std::chrono::seconds longest) {
    if (!platform::File::Open(readyFile, platform::OpenMode::CreateNew)) return false;
    const auto deadline = std::chrono::steady_clock::now() + longest;
    while (platform::FileExists(readyFile) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

} // namespace kitloom::testing
