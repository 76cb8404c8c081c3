#pragma once
// Reading a run of consecutive sectors in pieces of a few dozen sectors: one read per piece
// keeps the calls to the file few, and the buffer stays small however long the run.
#include <cstdint>
#include <functional>
#include <span>

#include "disc/sector_source.h"

namespace kitloom::disc {

// Sectors read at a time.
constexpr std::size_t SectorsPerRead = 64;

enum class RunRead { Whole, ReadFailed, Stopped };

struct RunReadEnd {
    RunRead how = RunRead::Whole;
    std::uint64_t pieceStart = 0;  // the first sector of the piece a failed read was for
};

// Takes each piece in turn: the number of its first sector and its bytes, whole sectors but
// for the last one of the run, which holds `lastSectorBytes` bytes of its sector. False stops.
using SectorPieceUse = std::function<bool(std::uint64_t firstSector, std::span<const std::uint8_t> piece)>;

// Reads `count` sectors from `first` on, the last of them only as far as `lastSectorBytes`
// (1 to RawSize), and hands each piece on as it is read. A short read ends it.
RunReadEnd ReadSectorRun(SectorSource& image, std::uint64_t first, std::uint64_t count, std::size_t lastSectorBytes,
                         const SectorPieceUse& use);

} // namespace kitloom::disc
