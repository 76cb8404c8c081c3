#include "disc_fixtures.h"

#include <algorithm>

#include "disc/edc_ecc.h"
#include "disc/raw_image.h"

namespace kitloom::testing {

std::size_t BlockAt(std::uint32_t block) { return static_cast<std::size_t>(disc::BlockOffset(block)); }

void RegenerateAllCodes(Bytes& image) {
    for (std::size_t at = 0; at + disc::Sector::RawSize <= image.size(); at += disc::Sector::RawSize)
        disc::RegenerateSectorCodes(disc::RawSector(image.data() + at, disc::Sector::RawSize));
}

std::vector<std::size_t> SectorsFailingCodes(const Bytes& image) {
    std::vector<std::size_t> failing;
    for (std::size_t at = 0; at + disc::Sector::RawSize <= image.size(); at += disc::Sector::RawSize) {
        const disc::ConstRawSector sector(image.data() + at, disc::Sector::RawSize);
        if (disc::Mode2FormOf(sector) && !disc::SectorErrorCodesValid(sector)) failing.push_back(at / disc::Sector::RawSize);
    }
    return failing;
}

std::vector<std::size_t> ChangedSectors(const Bytes& before, const Bytes& after) {
    std::vector<std::size_t> changed;
    for (std::size_t at = 0; at < before.size() && at < after.size(); at += disc::Sector::RawSize) {
        const std::size_t end = std::min(before.size(), at + disc::Sector::RawSize);
        if (!std::equal(before.begin() + static_cast<std::ptrdiff_t>(at), before.begin() + static_cast<std::ptrdiff_t>(end),
                        after.begin() + static_cast<std::ptrdiff_t>(at)))
            changed.push_back(at / disc::Sector::RawSize);
    }
    return changed;
}

sample::RawImageBuilder SmallDisc() {
    sample::RawImageBuilder builder;
    builder.AddFile("\\SYSTEM.CNF", Pattern(68, 1), {.versionSuffix = false});
    builder.AddDirectory("\\BIN", {.xaSystemUse = true});
    builder.AddFile("\\BIN\\TEX_00.BIN", Pattern(5000, 2), {.xaSystemUse = true});
    builder.AddFile("\\BIN\\TEX_01.BIN", Pattern(4096, 3), {.xaSystemUse = true});
    builder.AddFile("\\BIN\\EMPTY.BIN", {}, {.xaSystemUse = true});
    builder.AddFile("\\BIN\\MOVIE.STR", Pattern(3000, 4), {.form2 = true, .xaSystemUse = true});
    builder.AddFile("\\BIN\\TEX_02.BIN", Pattern(100, 5), {.xaSystemUse = true});
    builder.AddFile("\\HIDDEN.DAT", Pattern(10, 6), {.flags = 1});
    builder.AddFile("\\ODD.DAT", Pattern(10, 7), {.flags = 3});
    return builder;
}

} // namespace kitloom::testing
