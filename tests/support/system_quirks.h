#pragma once
// What the tests need to bend or ask of the operating system itself. One source file per
// system (system_quirks_posix.cpp, system_quirks_windows.cpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace kitloom::testing {

// Writes `name` in the folder as a file the system counts as hidden, and gives its path
// (UTF-8): on POSIX the name gets a leading '.', on Windows the file the hidden attribute
// beside the archive one that every new file has.
std::string WriteHiddenFile(const TempFolder& folder, const std::string& name, const Bytes& bytes);

// Bytes the file system has given the file on the disk: less than its size for a file
// with holes. Nothing when it cannot be told.
std::optional<std::uint64_t> AllocatedBytes(const std::filesystem::path& path);

// While it lives, the user's temporary folder (where MakePrivateFolder makes its folders)
// is `folder`, for this process and the children it starts.
class UserTempFolderOverride {
public:
    explicit UserTempFolderOverride(const std::filesystem::path& folder);
    ~UserTempFolderOverride();
    UserTempFolderOverride(const UserTempFolderOverride&) = delete;
    UserTempFolderOverride& operator=(const UserTempFolderOverride&) = delete;

private:
    std::optional<std::string> saved;
    std::optional<std::string> savedSecond;
};

// The attribute byte GetFileStatus gives a plain file just written: Normal on POSIX,
// Archive on Windows, which marks every new file for backup.
std::uint8_t NewFileAttributes();

// Why a file cannot carry the Windows attribute word `attributes` here, or nothing when it
// can: Wine reports every regular file with the archive attribute, whatever was set.
std::optional<std::string> AttributesBeyondThisSystem(std::uint32_t attributes);

// Whether these Windows programs run under Wine rather than on Windows: where Wine's own
// limits differ from Windows, a test skips under Wine only and names the limit. Always
// false elsewhere.
bool RunningUnderWine();

} // namespace kitloom::testing
