#include <windows.h>

#include "platform/file.h"
#include "support/system_quirks.h"

namespace kitloom::testing {

namespace {

std::optional<std::string> Environment(const wchar_t* name) {
    const DWORD length = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), length));
    return platform::PathToUtf8(std::filesystem::path(value));
}

void SetEnvironment(const wchar_t* name, const std::optional<std::string>& value) {
    ::SetEnvironmentVariableW(name, value ? platform::PathFromUtf8(*value).c_str() : nullptr);
}

} // namespace

std::string WriteHiddenFile(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const std::string path = folder.Write(name, bytes);
    ::SetFileAttributesW(platform::PathFromUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    return path;
}

std::optional<std::uint64_t> AllocatedBytes(const std::filesystem::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    FILE_STANDARD_INFO info{};
    const bool known = ::GetFileInformationByHandleEx(file, FileStandardInfo, &info, sizeof info) != 0;
    ::CloseHandle(file);
    if (!known) return std::nullopt;
    return static_cast<std::uint64_t>(info.AllocationSize.QuadPart);
}

// GetTempPathW reads TMP first, then TEMP.
UserTempFolderOverride::UserTempFolderOverride(const std::filesystem::path& folder)
    : saved(Environment(L"TMP")), savedSecond(Environment(L"TEMP")) {
    const std::string path = platform::PathToUtf8(folder);
    SetEnvironment(L"TMP", path);
    SetEnvironment(L"TEMP", path);
}

UserTempFolderOverride::~UserTempFolderOverride() {
    SetEnvironment(L"TMP", saved);
    SetEnvironment(L"TEMP", savedSecond);
}

std::uint8_t NewFileAttributes() { return FILE_ATTRIBUTE_ARCHIVE; }

std::optional<std::string> AttributesBeyondThisSystem(std::uint32_t attributes) {
    if ((attributes & FILE_ATTRIBUTE_ARCHIVE) == 0 && RunningUnderWine())
        return "Wine reports every regular file with the archive attribute";
    return std::nullopt;
}

// Wine's ntdll exports wine_get_version, which Windows' never has.
bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

} // namespace kitloom::testing
