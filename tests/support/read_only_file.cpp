#include "support/read_only_file.h"

#include <system_error>

#include "platform/file.h"

namespace kitloom::testing {

namespace fs = std::filesystem;

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path(platform::PathFromUtf8(path)) {
    if (IgnoresFilePermissions()) {
        immutable = active = SetImmutable(this->path, true);
        return;
    }
    std::error_code error;
    saved = fs::status(this->path, error).permissions();
    // On Windows, a file without write permission gets the read-only attribute.
    if (!error) fs::permissions(this->path, fs::perms::owner_read, error);
    active = !error;
}

std::string ReadOnlyFile::WhyNot() const {
    if (active) return {};
    return IgnoresFilePermissions() ? WhyPermissionsAreIgnored() : "the file's permissions could not be changed";
}

ReadOnlyFile::~ReadOnlyFile() {
    if (immutable) {
        SetImmutable(path, false);
    } else if (active) {
        std::error_code ignored;
        fs::permissions(path, saved, ignored);
    }
}

} // namespace kitloom::testing
