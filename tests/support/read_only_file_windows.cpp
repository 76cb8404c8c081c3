#include <windows.h>

#include "platform/file.h"
#include "support/read_only_file.h"

namespace kitloom::testing {

namespace {

// Whether a file with the read-only attribute still opens for writing here.
bool ReadOnlyAttributeIgnored() {
    const auto folder = platform::MakePrivateFolder("kitloom-read-only");
    if (!folder) return false;
    const std::filesystem::path probe = *folder / "probe.bin";
    bool ignored = false;
    if (platform::File::Open(probe, platform::OpenMode::CreateNew) &&
        ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_READONLY)) {
        const HANDLE writer = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
        ignored = writer != INVALID_HANDLE_VALUE;
        if (ignored) ::CloseHandle(writer);
        ::SetFileAttributesW(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::error_code error;
    std::filesystem::remove_all(*folder, error);
    return ignored;
}

} // namespace

// The read-only attribute stops administrators too, so on Windows it always binds. Wine
// leaves it to the Unix permissions, which root passes: Wine run as root writes any file,
// and nothing can make one read-only for it.
bool IgnoresFilePermissions() {
    static const bool ignored = ReadOnlyAttributeIgnored();
    return ignored;
}

std::string WhyPermissionsAreIgnored() {
    return "Wine run as root writes a file whatever its read-only attribute says";
}

bool SetImmutable(const std::filesystem::path&, bool) { return false; }

} // namespace kitloom::testing
