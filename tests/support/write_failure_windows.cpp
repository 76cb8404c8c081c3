#include <windows.h>

#include "support/write_failure.h"

namespace kitloom::testing {

struct BlockedReplacement::Saved {
    HANDLE holder = INVALID_HANDLE_VALUE;
};

// Quotas are set per volume by an administrator; a process cannot cap its own files.
bool CapFileSizes(std::uint64_t) { return false; }

// Readers may still open the target; a writer, and a rename over it, are refused.
BlockedReplacement::BlockedReplacement(const std::filesystem::path& target, std::uint64_t)
    : saved(std::make_unique<Saved>()) {
    saved->holder = ::CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    active = saved->holder != INVALID_HANDLE_VALUE;
}

BlockedReplacement::~BlockedReplacement() {
    if (saved->holder != INVALID_HANDLE_VALUE) ::CloseHandle(saved->holder);
}

} // namespace kitloom::testing
