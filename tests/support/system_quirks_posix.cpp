#include <stdlib.h>
#include <sys/stat.h>

#include "support/system_quirks.h"

namespace kitloom::testing {

std::string WriteHiddenFile(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    return folder.Write("." + name, bytes);
}

std::optional<std::uint64_t> AllocatedBytes(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // st_blocks counts 512-byte units whatever the file system's block size.
    return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

// mkdtemp's folder comes from std::filesystem::temp_directory_path, which reads TMPDIR.
UserTempFolderOverride::UserTempFolderOverride(const std::filesystem::path& folder) {
    if (const char* old = ::getenv("TMPDIR")) saved = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
}

UserTempFolderOverride::~UserTempFolderOverride() {
    if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
    else ::unsetenv("TMPDIR");
}

std::uint8_t NewFileAttributes() { return 0x00; }

// POSIX files carry no attribute word; the tests that set one are Windows tests.
std::optional<std::string> AttributesBeyondThisSystem(std::uint32_t) { return "no attribute word on POSIX"; }

bool RunningUnderWine() { return false; }

} // namespace kitloom::testing
