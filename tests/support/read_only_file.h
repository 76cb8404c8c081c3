#pragma once
// Makes a file read-only for whoever runs the test, and gives it its permissions back
// afterwards. Root may write any file whatever its mode, so for root the file gets the
// immutable flag instead, which stops root as well; where there is no such flag, Active()
// says that the file could not be made read-only.
#include <filesystem>
#include <string>

namespace kitloom::testing {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path); // UTF-8, as the program holds paths
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // False when this file system or this process can't make the file read-only.
    bool Active() const { return active; }
    // Why not, for a skipped test's message; empty when Active().
    std::string WhyNot() const;

private:
    std::filesystem::path path;
    std::filesystem::perms saved = std::filesystem::perms::unknown;
    bool active = false;
    bool immutable = false;
};

// What differs between systems (read_only_file_linux.cpp, read_only_file_windows.cpp):
// Whether this process reads and writes files whatever their permissions say (root).
bool IgnoresFilePermissions();
// Sets or clears the flag that keeps even such a process from writing the file; false
// where there is none or it cannot be changed.
bool SetImmutable(const std::filesystem::path& path, bool on);
// Who such a process is, and what would stop it, for messages.
std::string WhyPermissionsAreIgnored();

} // namespace kitloom::testing
