#include "disc/sector_runs.h"

#include <algorithm>
#include <vector>

namespace kitloom::disc {

RunReadEnd ReadSectorRun(SectorSource& image, std::uint64_t first, std::uint64_t count, std::size_t lastSectorBytes,
                         const SectorPieceUse& use) {
    lastSectorBytes = std::clamp<std::size_t>(lastSectorBytes, 1, Sector::RawSize);
    std::vector<std::uint8_t> buffer(SectorsPerRead * Sector::RawSize);
    const std::uint64_t end = first + count;
    for (std::uint64_t sector = first; sector < end; sector += SectorsPerRead) {
        const auto sectors = static_cast<std::size_t>(std::min<std::uint64_t>(SectorsPerRead, end - sector));
        const bool last = sector + sectors == end;
        const std::size_t want = last ? (sectors - 1) * Sector::RawSize + lastSectorBytes : sectors * Sector::RawSize;
        const auto piece = std::span(buffer).first(want);
        if (!image.ReadExactly(SectorOffset(sector), piece)) return {RunRead::ReadFailed, sector};
        if (!use(sector, piece)) return {RunRead::Stopped, sector};
    }
    return {};
}

} // namespace kitloom::disc
