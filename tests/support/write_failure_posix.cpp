#include <signal.h>
#include <sys/resource.h>

#include "support/write_failure.h"

namespace kitloom::testing {

struct BlockedReplacement::Saved {
    rlimit limit{};
    void (*handler)(int) = SIG_DFL;
};

bool CapFileSizes(std::uint64_t bytes) {
    // A file that would grow too far fails its write instead of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return ::setrlimit(RLIMIT_FSIZE, &fileSize) == 0;
}

BlockedReplacement::BlockedReplacement(const std::filesystem::path&, std::uint64_t allowedBytes)
    : saved(std::make_unique<Saved>()) {
    if (::getrlimit(RLIMIT_FSIZE, &saved->limit) != 0) return;
    rlimit capped = saved->limit;
    capped.rlim_cur = static_cast<rlim_t>(allowedBytes);
    saved->handler = ::signal(SIGXFSZ, SIG_IGN);
    active = ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
}

BlockedReplacement::~BlockedReplacement() {
    ::setrlimit(RLIMIT_FSIZE, &saved->limit);
    ::signal(SIGXFSZ, saved->handler);
}

} // namespace kitloom::testing
