/*
 * Looks up a file's size and attribute byte by its name without opening it. One version is built
 * for Windows and one for every other system, and both give nothing for a path that cannot be
 * looked up.
 */
#include "platform/file_status.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace kitloom::platform {

#ifdef _WIN32
std::optional<FileStatus> GetFileStatus(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    FileStatus status;
    // The size arrives in two 32-bit halves, the high one shifted up by 32.
    status.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    // Only the low byte of the attributes takes part; FILE_ATTRIBUTE_NORMAL (0x80) is dropped.
    status.attributes = static_cast<std::uint8_t>(data.dwFileAttributes & 0x37);
    return status;
}
#else
std::optional<FileStatus> GetFileStatus(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status st = fs::status(path, error);
    // fs::status follows links and reports a missing file as a not_found status rather than an
    // error, so both are checked.
    if (error || !fs::exists(st)) return std::nullopt;

    FileStatus status;
    if (fs::is_directory(st)) {
        status.attributes |= Attribute::Directory;
    } else if (fs::is_regular_file(st)) {
        status.size = fs::file_size(path, error);
        // A regular file whose size cannot be read still counts as found, with size 0.
        if (error) status.size = 0;
    } else {
        status.attributes |= Attribute::System;
    }
    // Read-only here rests on access alone, so a user who may write the file sees it as writable.
    if (::access(path.c_str(), W_OK) != 0) status.attributes |= Attribute::ReadOnly;
    const std::string name = fs::path(path).filename().string();
    if (!name.empty() && name.front() == '.' && name != "." && name != "..") status.attributes |= Attribute::Hidden;
    return status;
}
#endif

} // namespace kitloom::platform
