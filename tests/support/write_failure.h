#pragma once
// Ways to make a write fail without special rights, for tests of what a failure leaves
// behind. One source file per system (write_failure_posix.cpp, write_failure_windows.cpp).
#include <cstdint>
#include <filesystem>
#include <memory>

namespace kitloom::testing {

// Caps the size of every file this process writes at `bytes` from now on, so a write past
// it fails as on a full disk. False where the system has no such cap (Windows).
bool CapFileSizes(std::uint64_t bytes);

// While it lives, a replacement of `target` (a file that exists) fails part-way, each
// system in its own way: on POSIX no file this process writes may grow past `allowedBytes`;
// on Windows another handle holds the target open without sharing, so nothing can be
// written or renamed over it.
class BlockedReplacement {
public:
    BlockedReplacement(const std::filesystem::path& target, std::uint64_t allowedBytes);
    ~BlockedReplacement();
    BlockedReplacement(const BlockedReplacement&) = delete;
    BlockedReplacement& operator=(const BlockedReplacement&) = delete;

    bool Active() const { return active; }

private:
    struct Saved;
    std::unique_ptr<Saved> saved;
    bool active = false;
};

} // namespace kitloom::testing
