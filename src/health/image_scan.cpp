/*
 * Scans an image with a few worker threads while the caller's thread waits and reports progress.
 * Under one mutex, workers claim chunk numbers from a shared counter. They then read and classify
 * their chunk into a ring of ChunkResult slots outside the lock. Whichever worker finishes a chunk
 * merges every finished slot that comes next in image order into the one ScanReport. A worker may
 * only claim a chunk that is within the ring's length of the next one to merge. Cancelling,
 * failing and finishing all pass through the stop flag, the running count and one condition
 * variable.
 */
#include "health/image_scan.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace kitloom::health {
namespace {

namespace Sector = disc::Sector;
using Clock = std::chrono::steady_clock;

// A chunk larger than this buys nothing and would let a caller ask for a huge buffer.
constexpr std::size_t MaxChunkSectors = 16384;

// What one chunk found; filled by the worker that read it, handed on in image order.
struct ChunkResult {
    // Set under the lock when the worker has finished the chunk; HandOn merges only slots that
    // have it set.
    bool done = false;
    bool readFailed = false;
    bool outOfMemory = false;
    // Byte offset of the first byte the short read did not return.
    std::uint64_t failedAt = 0;
    std::uint64_t sectors = 0;
    std::array<std::uint64_t, SectorKindCount> counts{};
    // Indexed [counted kind][other kind]; only entries past the counted kind are ever filled.
    std::array<std::array<std::uint64_t, SectorKindCount>, SectorKindCount> also{};
    std::uint64_t badSectors = 0;
    std::vector<BadRun> runs;
};

// Zero asks for one worker per processor; hardware_concurrency may itself return 0, which the
// clamp raises to 1. Example: 8 processors give 4 workers, 3 chunks cut that to 3, and an empty
// image with 0 chunks still gets 1.
unsigned WorkerCount(const ScanOptions& options, std::uint64_t chunkCount) {
    unsigned workers = options.workers != 0 ? options.workers : std::thread::hardware_concurrency();
    workers = std::clamp(workers, 1u, ScanDefaults::MaxWorkers);
    return static_cast<unsigned>(std::min<std::uint64_t>(workers, std::max<std::uint64_t>(chunkCount, 1)));
}

class Scan {
public:
    // The chunk size is kept within 1..MaxChunkSectors and the progress interval at 1 ms or more,
    // so Run's loop cannot spin on zero-length waits.
    Scan(disc::SectorSource& source, const ScanOptions& options)
        : source(source), chunkSectors(std::clamp<std::size_t>(options.chunkSectors, 1, MaxChunkSectors)),
          interval(std::max(options.progressInterval, std::chrono::milliseconds(1))) {
        report.imageBytes = source.Size().value_or(0);
        report.sectorCount = report.imageBytes / Sector::RawSize;
        // Rounds up: 1000 sectors in chunks of 448 make 3 chunks, the last one holding 104
        // sectors.
        chunkCount = (report.sectorCount + chunkSectors - 1) / chunkSectors;
        workers = WorkerCount(options, chunkCount);
    }

    ScanReport Run(const ProgressCallback& progress) {
        const Clock::time_point start = Clock::now();
        std::vector<std::vector<std::uint8_t>> buffers;
        try {
            // The ring holds ChunksAheadPerWorker slots per worker, so 16 slots for four workers.
            window.resize(std::size_t{workers} * ScanDefaults::ChunksAheadPerWorker);
            for (unsigned i = 0; i < workers; ++i) buffers.emplace_back(chunkSectors * Sector::RawSize);
        } catch (const std::bad_alloc&) {
            // After a partial allocation the scan goes on with one worker per buffer it got. Only
            // having no buffer or no ring ends it.
            if (buffers.empty() || window.empty()) {
                report.outcome = ScanOutcome::OutOfMemory;
                return std::move(report);
            }
        }
        Start(buffers);

        std::unique_lock lock(mutex);
        // After the first wait, each deadline is counted from the end of the previous progress
        // call, not from the start.
        for (Clock::time_point next = start + interval;; next = Clock::now() + interval) {
            if (stop) {
                // Cancelled or failed: no more progress, only the workers' current chunks to wait for.
                changed.wait(lock, [&] { return running == 0; });
                break;
            }
            // True once every worker has left Work; the last progress report goes out after the
            // join below.
            if (changed.wait_until(lock, next, [&] { return running == 0; })) break;
            // The snapshot is taken under the lock, but the callback runs unlocked so workers can
            // keep merging meanwhile.
            const ScanProgress now{report.sectorsChecked * Sector::RawSize, report.imageBytes, Clock::now() - start};
            lock.unlock();
            bool goOn = true;
            try {
                goOn = !progress || progress(now);
            } catch (...) {
                // The callback's own failure is the caller's to handle, once no worker runs.
                callbackFailure = std::current_exception();
                goOn = false;
            }
            lock.lock();
            // The stop check keeps an ending already recorded by a worker's End from being
            // overwritten as Cancelled.
            if (!goOn && !stop) {
                stop = true;
                report.outcome = ScanOutcome::Cancelled;
                changed.notify_all();
            }
        }
        lock.unlock();
        for (std::thread& thread : threads) thread.join();
        if (callbackFailure) std::rethrow_exception(callbackFailure);

        // Only a complete scan adds the tail. It is sector sectorCount, the one after the last
        // whole sector.
        if (report.outcome == ScanOutcome::Complete && report.imageBytes % Sector::RawSize != 0) {
            // The partial sector after the last whole one: no drive can read it as a sector.
            report.kindCounts[static_cast<std::size_t>(SectorKind::TruncatedTail)] = 1;
            ++report.badSectors;
            try {
                AddRun(report.badRuns, {report.sectorCount, 1, SectorKind::TruncatedTail});
            } catch (const std::bad_alloc&) {
                report.outcome = ScanOutcome::OutOfMemory;
            }
        }
        // The answer to this final call is ignored. An unfinished scan reports only the bytes it
        // actually checked.
        if (progress) {
            const std::uint64_t done = report.outcome == ScanOutcome::Complete ? report.imageBytes
                                                                               : report.sectorsChecked * Sector::RawSize;
            progress({done, report.imageBytes, Clock::now() - start});
        }
        return std::move(report);
    }

private:
    void Start(std::vector<std::vector<std::uint8_t>>& buffers) {
        // running counts every planned worker before any starts, so Run cannot see zero while
        // threads are still being created. Workers that could not be started are subtracted
        // afterwards.
        running = static_cast<unsigned>(buffers.size());
        try {
            threads.reserve(buffers.size());
            // Each thread refers to a buffer in Run's vector, which is not resized or freed before
            // the threads are joined.
            for (auto& buffer : buffers) threads.emplace_back([this, &buffer] { Work(buffer); });
        } catch (const std::system_error&) {
            // As many workers as the system would give.
        } catch (const std::bad_alloc&) {
        }
        const auto missing = static_cast<unsigned>(buffers.size() - threads.size());
        if (missing == 0) return;
        // With no thread, Work runs here over every chunk and running drops to 0, so Run's loop
        // ends at its first wait.
        if (threads.empty()) {
            // No thread to be had: scan on this one, without progress until the end.
            running = 1;
            Work(buffers.front());
            return;
        }
        std::lock_guard lock(mutex);
        running -= missing;
    }

    void Work(std::span<std::uint8_t> buffer) {
        for (;;) {
            std::uint64_t chunk = 0;
            {
                std::unique_lock lock(mutex);
                // Chunk n may be claimed only while n < delivered + window.size(). Example: with
                // 16 slots and 5 chunks delivered, chunks up to 20 may be claimed.
                changed.wait(lock, [&] { return stop || nextChunk >= chunkCount || nextChunk < delivered + window.size(); });
                if (stop || nextChunk >= chunkCount) break;
                chunk = nextChunk++;
            }
            // This slot's previous chunk has been handed on, so it is this worker's alone.
            ChunkResult& result = window[chunk % window.size()];
            const std::uint64_t firstSector = chunk * chunkSectors;
            // Only the last chunk can be shorter than chunkSectors.
            const std::uint64_t sectors = std::min<std::uint64_t>(chunkSectors, report.sectorCount - firstSector);
            const auto bytes = buffer.first(static_cast<std::size_t>(sectors) * Sector::RawSize);
            const std::uint64_t offset = firstSector * Sector::RawSize;
            const std::size_t got = source.ReadAt(offset, bytes);
            // A short read marks the chunk failed at the byte where reading stopped, and its
            // sectors are not classified.
            if (got < bytes.size()) {
                result.readFailed = true;
                result.failedAt = offset + got;
            } else {
                try {
                    Classify(bytes, firstSector, result);
                } catch (const std::bad_alloc&) {
                    result.outOfMemory = true;
                }
            }
            {
                std::lock_guard lock(mutex);
                result.done = true;
                // A chunk that finishes out of order waits in its slot until the chunks before it
                // are done, then is merged by whichever worker completes the gap.
                HandOn();
            }
            changed.notify_all();
        }
        {
            std::lock_guard lock(mutex);
            --running;
        }
        changed.notify_all();
    }

    // Each sector is counted once under its first kind, and in also for every later kind it shows.
    // Damaged sectors are added one at a time, and AddRun joins neighbours.
    static void Classify(std::span<const std::uint8_t> bytes, std::uint64_t firstSector, ChunkResult& result) {
        const std::size_t sectors = bytes.size() / Sector::RawSize;
        for (std::size_t i = 0; i < sectors; ++i) {
            const std::uint64_t position = firstSector + i;
            const KindSet kinds = ClassifySector(disc::ConstRawSector(bytes.data() + i * Sector::RawSize, Sector::RawSize), position);
            const auto counted = static_cast<std::size_t>(kinds.First());
            ++result.counts[counted];
            for (std::size_t kind = counted + 1; kind < SectorKindCount; ++kind)
                if (kinds.Has(static_cast<SectorKind>(kind))) ++result.also[counted][kind];
            if (kinds.Damaged()) {
                ++result.badSectors;
                AddRun(result.runs, {position, 1, kinds});
            }
        }
        result.sectors = sectors;
    }

    // With the lock held: merges the finished chunks that come next in image order.
    void HandOn() {
        // Clearing a merged slot readies it for chunk delivered + window.size(), which the wait in
        // Work then lets a worker claim.
        while (delivered < chunkCount) {
            ChunkResult& result = window[delivered % window.size()];
            if (!result.done) break;
            Merge(result);
            result.done = result.readFailed = result.outOfMemory = false;
            result.counts.fill(0);
            for (auto& row : result.also) row.fill(0);
            result.sectors = result.badSectors = 0;
            result.runs.clear();
            ++delivered;
        }
    }

    // Runs are stored before the counts, so a chunk whose runs could not all be stored adds
    // nothing to the counts or to sectorsChecked.
    void Merge(const ChunkResult& result) {
        // After a failure the report ends where the failure was; later chunks are dropped.
        if (ended) return;
        if (result.readFailed) return End(ScanOutcome::ReadFailed, result.failedAt);
        if (result.outOfMemory) return End(ScanOutcome::OutOfMemory, 0);
        try {
            for (const BadRun& run : result.runs) AddRun(report.badRuns, run);
        } catch (const std::bad_alloc&) {
            return End(ScanOutcome::OutOfMemory, 0);
        }
        for (std::size_t kind = 0; kind < SectorKindCount; ++kind) {
            report.kindCounts[kind] += result.counts[kind];
            for (std::size_t also = 0; also < SectorKindCount; ++also) report.alsoCounts[kind][also] += result.also[kind][also];
        }
        report.badSectors += result.badSectors;
        report.sectorsChecked += result.sectors;
    }

    // Setting stop makes waiting workers leave and Run stop reporting progress. failedAt is 0 for
    // an out-of-memory ending.
    void End(ScanOutcome outcome, std::uint64_t failedAt) {
        // A cancelled scan stays cancelled.
        if (report.outcome == ScanOutcome::Complete) report.outcome = outcome;
        report.failedAt = failedAt;
        ended = stop = true;
    }

    disc::SectorSource& source;
    const std::size_t chunkSectors;
    const std::chrono::milliseconds interval;
    std::uint64_t chunkCount = 0;
    unsigned workers = 1;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread> threads;
    std::vector<ChunkResult> window;
    // Next chunk number to be claimed.
    std::uint64_t nextChunk = 0;
    // Chunks merged so far; the slots for chunks delivered through delivered + window.size() - 1
    // may be in use.
    std::uint64_t delivered = 0;
    // Workers still inside Work; Run waits for this to reach 0.
    unsigned running = 0;
    bool stop = false;
    // Set only by End. Unlike stop, which a cancel also sets, it makes Merge drop every later
    // chunk.
    bool ended = false;
    std::exception_ptr callbackFailure;
    ScanReport report;
};

} // namespace

// Example: a last run {10, 3} followed by {13, 1} with the same kinds becomes {10, 4}, while {15,
// 1} would start a new run. The UINT32_MAX check keeps count from wrapping.
void AddRun(std::vector<BadRun>& runs, const BadRun& run) {
    if (!runs.empty()) {
        BadRun& last = runs.back();
        if (last.kinds == run.kinds && last.first + last.count == run.first && UINT32_MAX - last.count >= run.count) {
            last.count += run.count;
            return;
        }
    }
    runs.push_back(run);
}

// A Scan object lives only for this call; the options are clamped in its constructor.
ScanReport ScanImage(disc::SectorSource& source, const ProgressCallback& progress, const ScanOptions& options) {
    return Scan(source, options).Run(progress);
}

} // namespace kitloom::health
