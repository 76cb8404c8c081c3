#pragma once
// Reads every sector of a raw image once, in large chunks, and classifies each one.
//
// Workers (one per processor, at most four) each take the next chunk, read it into their
// own buffer and classify its sectors; results are handed on in image order, so a worker
// may run at most a few chunks ahead of the slowest. Memory: one chunk buffer per worker
// (about 1 MB each) and one entry per run of bad sectors found, never the image.
//
// The caller's thread only waits and reports progress: the callback is called there every
// `progressInterval` and once at the end, and returning false cancels the scan. An exception
// from the callback cancels it too, and is thrown on once the workers have stopped.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "disc/sector_source.h"
#include "health/sector_health.h"

namespace kitloom::health {

// Consecutive damaged sectors with the same kinds.
struct BadRun {
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    KindSet kinds;
};
// Adds `run` to the end of `runs`, merged into the last run when it carries on from it with
// the same kinds and the count still fits.
void AddRun(std::vector<BadRun>& runs, const BadRun& run);

enum class ScanOutcome {
    Complete,
    Cancelled,   // the progress callback said stop; the counts cover what was read
    ReadFailed,  // a read came back short at `failedAt`
    OutOfMemory, // the list of bad runs outgrew the memory
};

struct ScanReport {
    ScanOutcome outcome = ScanOutcome::Complete;
    std::uint64_t imageBytes = 0;
    std::uint64_t sectorCount = 0;     // whole sectors in the image
    std::uint64_t sectorsChecked = 0;  // all of them, unless the scan ended early
    std::uint64_t failedAt = 0;
    // Sectors by the kind each is counted under: every sector once, under its first kind in
    // the order of SectorKind (KindSet::First), so the counts add up to the sectors checked; a
    // partial last sector counts once as TruncatedTail, as sector `sectorCount`.
    std::array<std::uint64_t, SectorKindCount> kindCounts{};
    // alsoCounts[k][j]: of the sectors counted under k, those that show j as well.
    std::array<std::array<std::uint64_t, SectorKindCount>, SectorKindCount> alsoCounts{};
    std::uint64_t badSectors = 0;  // damaged sectors, the partial last one included
    std::vector<BadRun> badRuns;   // in image order

    std::uint64_t Count(SectorKind kind) const { return kindCounts[static_cast<std::size_t>(kind)]; }
    std::uint64_t AlsoCount(SectorKind counted, SectorKind also) const {
        return alsoCounts[static_cast<std::size_t>(counted)][static_cast<std::size_t>(also)];
    }
    // Every sector the image holds, the partial last one included.
    std::uint64_t SectorTotal() const { return sectorCount + (imageBytes % disc::Sector::RawSize != 0 ? 1 : 0); }
    bool Sound() const { return outcome == ScanOutcome::Complete && badSectors == 0; }
};

struct ScanProgress {
    std::uint64_t bytesDone = 0;
    std::uint64_t bytesTotal = 0;
    std::chrono::steady_clock::duration elapsed{};
};
// False stops the scan.
using ProgressCallback = std::function<bool(const ScanProgress&)>;

namespace ScanDefaults {
constexpr unsigned MaxWorkers = 4;
constexpr std::size_t ChunkSectors = 448;  // 1,053,696 bytes
constexpr std::size_t ChunksAheadPerWorker = 4;
} // namespace ScanDefaults

struct ScanOptions {
    unsigned workers = 0;  // 0: one per processor, at most MaxWorkers
    std::size_t chunkSectors = ScanDefaults::ChunkSectors;
    std::chrono::milliseconds progressInterval{200};
};

// `source` is read from several threads at once (SectorSource allows it while nothing
// writes); a source that cannot tell its size is scanned as an empty one.
ScanReport ScanImage(disc::SectorSource& source, const ProgressCallback& progress, const ScanOptions& options = {});

} // namespace kitloom::health
