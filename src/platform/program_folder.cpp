#include "platform/program_folder.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#elif defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace kitloom::platform {
namespace {

std::filesystem::path ExecutablePath() {
#ifdef _WIN32
    char buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(std::string(buffer, length));
#elif defined(__APPLE__)
    char buffer[4096] = {};
    std::uint32_t size = sizeof buffer;
    if (_NSGetExecutablePath(buffer, &size) != 0) return {};
    return std::filesystem::path(buffer);
#else
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
#endif
}

std::string& TitleOverride() {
    static std::string title;
    return title;
}

} // namespace

std::string ProgramFolder() {
    std::filesystem::path folder = ExecutablePath().parent_path();
    if (folder.empty()) {
        std::error_code error;
        folder = std::filesystem::current_path(error);
    }
    std::string text = folder.string();
    if (text.empty() || text.back() != std::filesystem::path::preferred_separator) {
        text.push_back(static_cast<char>(std::filesystem::path::preferred_separator));
    }
    return text;
}

std::string ApplicationTitle() {
    if (!TitleOverride().empty()) return TitleOverride();
    const std::string stem = ExecutablePath().stem().string();
    return stem.empty() ? std::string("Kitloom") : stem;
}

void SetApplicationTitle(std::string title) { TitleOverride() = std::move(title); }

} // namespace kitloom::platform
