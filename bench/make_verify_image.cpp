// make_verify_image PATH MB: writes a sound raw image of about MB megabytes (a small file
// system, then Form 1 sectors, the dearest to check) for bench/verify_vs_md5sum.sh.
#include <cstdio>
#include <cstdlib>

#include "health/health_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_verify_image PATH MB\n");
        return 2;
    }
    const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
    if (!kitloom::testing::WriteLargeImage(argv[1], bytes / kitloom::disc::Sector::RawSize)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
