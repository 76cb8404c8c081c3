// One libFuzzer program per target; the build names the target in KITLOOM_FUZZ_TARGET_NAME.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

namespace {

int (*FindBody())(kitloom::fuzz::Bytes) {
    for (const auto& target : kitloom::fuzz::FuzzTargets)
        if (target.name == KITLOOM_FUZZ_TARGET_NAME) return target.body;
    std::fprintf(stderr, "no fuzz target named %s\n", KITLOOM_FUZZ_TARGET_NAME);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto body = FindBody();
    return body(kitloom::fuzz::Bytes(data, size));
}
