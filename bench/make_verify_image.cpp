// make_verify_image PATH MB: writes a sound raw image of about MB megabytes (a small file
// system, then Form 1 sectors, the dearest to check) for bench/verify_vs_md5sum.sh.
// make_verify_image --stale PATH N: flips a data byte in N sectors spread over such an
// image and leaves their codes, as a patch by another tool would; flipping again makes the
// next such patch, so a repair always finds N sectors to mend.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "health/health_fixtures.h"
#include "platform/file.h"

namespace {

using namespace kitloom;

int Stale(const char* path, std::uint64_t count) {
    auto image = platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::ReadWrite);
    const auto size = image ? image->Size() : std::nullopt;
    // Past the file system at the start.
    constexpr std::uint64_t First = 100;
    const std::uint64_t sectors = size ? *size / disc::Sector::RawSize : 0;
    if (sectors <= First + count) {
        std::fprintf(stderr, "%s: not an image with room for %llu stale sectors\n", path, static_cast<unsigned long long>(count));
        return 1;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t at = (First + i * (sectors - First) / count) * disc::Sector::RawSize + disc::Sector::UserDataOffset + 7;
        std::uint8_t byte[1];
        if (!image->ReadExactly(at, byte)) return 1;
        byte[0] ^= 0x40;
        if (!image->WriteAt(at, byte)) return 1;
    }
    return image->Close() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--stale") == 0) return Stale(argv[2], std::strtoull(argv[3], nullptr, 10));
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_verify_image PATH MB | make_verify_image --stale PATH N\n");
        return 2;
    }
    const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
    if (!testing::WriteLargeImage(argv[1], bytes / disc::Sector::RawSize)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
