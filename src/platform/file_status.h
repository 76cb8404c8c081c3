#pragma once
// What the checks need to know about a file without opening it: its size and its
// attribute byte, in the form the checks compare.
#include <cstdint>
#include <optional>
#include <string>

namespace kitloom::platform {

namespace Attribute {
constexpr std::uint8_t Normal = 0x00, ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Directory = 0x10,
                       Archive = 0x20;
}

struct FileStatus {
    std::uint64_t size = 0;
    std::uint8_t attributes = Attribute::Normal;
};

// Nothing when there is no such file (or it cannot be looked up at all).
// On POSIX systems: read-only when this user may not write the file, hidden when the name
// begins with '.', directory for a directory, system for anything that is neither a regular
// file nor a directory. Archive is never set there.
std::optional<FileStatus> GetFileStatus(const std::string& path);

} // namespace kitloom::platform
