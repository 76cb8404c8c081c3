// The scan engine: it streams (each byte read once, in bounded buffers), hands results on
// in image order whatever the workers and chunks, reports progress, stops when cancelled
// and ends cleanly at a failed read.
#include "health/image_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "health/health_fixtures.h"

namespace kitloom::health {
namespace {

using testing::MemorySource;
using testing::RecordingSource;
using testing::SyntheticSource;
using K = SectorKind;
constexpr std::size_t Raw = disc::Sector::RawSize;

// Slows every read, so a scan lasts long enough to be watched and cancelled.
class SlowSource : public testing::ReadOnlySource {
public:
    explicit SlowSource(disc::SectorSource& inner) : inner(inner) {}
    std::optional<std::uint64_t> Size() const override { return inner.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return inner.ReadAt(offset, out);
    }
    std::atomic<int> reads{0};

private:
    disc::SectorSource& inner;
};

// Reads come back short from `failAt` on, as at an input/output error.
class FailingSource : public testing::ReadOnlySource {
public:
    FailingSource(disc::SectorSource& inner, std::uint64_t failAt) : inner(inner), failAt(failAt) {}
    std::optional<std::uint64_t> Size() const override { return inner.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset + out.size() <= failAt) return inner.ReadAt(offset, out);
        return offset >= failAt ? 0 : inner.ReadAt(offset, out.first(static_cast<std::size_t>(failAt - offset)));
    }

private:
    disc::SectorSource& inner;
    std::uint64_t failAt;
};

TEST(ScanImage, ReadsEveryByteOnceInBoundedBuffers) {
    // 47 MB: about 45 chunks, enough to keep every worker busy and the ring turning.
    constexpr std::uint64_t Sectors = 20000;
    SyntheticSource synthetic(Sectors);
    RecordingSource source(synthetic);
    const ScanReport report = ScanImage(source, {});

    EXPECT_TRUE(report.Sound());
    EXPECT_EQ(report.sectorsChecked, Sectors);
    EXPECT_EQ(report.Count(K::CodesMatch), Sectors);
    auto reads = source.Reads();
    std::sort(reads.begin(), reads.end());
    std::uint64_t next = 0;
    for (const auto& read : reads) {
        EXPECT_EQ(read.offset, next) << "a gap or a second read";
        next = read.offset + read.length;
    }
    EXPECT_EQ(next, Sectors * Raw);
    EXPECT_LE(source.LargestRead(), ScanDefaults::ChunkSectors * Raw);
    // One buffer per worker, reused: the memory never grows with the image.
    EXPECT_LE(source.DistinctBuffers(), ScanDefaults::MaxWorkers);
}

TEST(ScanImage, GivesTheSameReportForAnyWorkersAndChunks) {
    testing::TestDisc disc = testing::MakeTestDisc();
    // Damage that spans chunk edges: a run of three alike, then two sectors of other kinds.
    for (std::uint64_t sector = 19; sector <= 21; ++sector) disc.Sector(sector)[100] ^= 1;
    disc.Sector(22)[0] = 7;
    disc.Sector(23)[15] = 1;
    KindSet stale(K::Form1EdcWrong);
    stale.Add(K::Form1ParityWrong);
    const std::vector<BadRun> expected = {{19, 3, stale}, {22, 1, K::BadSync}, {23, 1, K::WrongMode}};

    for (const ScanOptions options : {ScanOptions{1, 1}, ScanOptions{2, 2}, ScanOptions{4, 3}, ScanOptions{}}) {
        MemorySource source(disc.image);
        const ScanReport report = ScanImage(source, {}, options);
        ASSERT_EQ(report.badRuns.size(), expected.size()) << options.workers << " workers, chunks of " << options.chunkSectors;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(report.badRuns[i].first, expected[i].first);
            EXPECT_EQ(report.badRuns[i].count, expected[i].count);
            EXPECT_EQ(report.badRuns[i].kinds, expected[i].kinds);
        }
        EXPECT_EQ(report.badSectors, 5u);
        EXPECT_EQ(report.sectorsChecked, disc.SectorCount());
        EXPECT_EQ(report.Count(K::Empty), disc.SectorCount() - disc.usedSectors);
    }
}

TEST(ScanImage, ReportsProgressInOrderAndEndsAtTheWholeImage) {
    SyntheticSource synthetic(400);
    SlowSource source(synthetic);
    std::vector<ScanProgress> seen;
    const ScanReport report = ScanImage(
        source,
        [&](const ScanProgress& progress) {
            seen.push_back(progress);
            return true;
        },
        {2, 8, std::chrono::milliseconds(1)});
    EXPECT_TRUE(report.Sound());
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_GE(seen[i].bytesDone, seen[i - 1].bytesDone);
        EXPECT_GE(seen[i].elapsed, seen[i - 1].elapsed);
        EXPECT_EQ(seen[i].bytesTotal, 400 * Raw);
    }
    EXPECT_LT(seen.front().bytesDone, 400 * Raw);
    EXPECT_EQ(seen.back().bytesDone, 400 * Raw);
}

TEST(ScanImage, StopsSoonAfterTheCallbackSaysStop) {
    SyntheticSource synthetic(800);
    SlowSource source(synthetic);
    int calls = 0;
    const ScanReport report = ScanImage(
        source,
        [&](const ScanProgress&) {
            ++calls;
            return false;
        },
        {2, 4, std::chrono::milliseconds(1)});
    EXPECT_EQ(report.outcome, ScanOutcome::Cancelled);
    EXPECT_FALSE(report.Sound());
    EXPECT_LT(report.sectorsChecked, 800u);
    EXPECT_LT(source.reads.load(), 200);
    EXPECT_EQ(calls, 2) << "the one that stopped it, and the one at the end";
}

TEST(ScanImage, EndsAtAFailedReadWithEverythingBeforeIt) {
    SyntheticSource synthetic(100);
    // Inside the fourth chunk of ten sectors: the three before it are counted, nothing after.
    FailingSource source(synthetic, 35 * Raw);
    const ScanReport report = ScanImage(source, {}, {2, 10});
    EXPECT_EQ(report.outcome, ScanOutcome::ReadFailed);
    EXPECT_EQ(report.failedAt, 35 * Raw);
    EXPECT_EQ(report.sectorsChecked, 30u);
    EXPECT_EQ(report.Count(K::CodesMatch), 30u);
    EXPECT_FALSE(report.Sound());
}

std::uint64_t Sum(const std::array<std::uint64_t, SectorKindCount>& counts) {
    std::uint64_t sum = 0;
    for (const std::uint64_t count : counts) sum += count;
    return sum;
}

// Each sector counts once, under its first fault; its other faults are counted beside it,
// and the counts add up to every sector, a partial last one included.
TEST(ScanImage, CountsEverySectorOnceUnderItsFirstFault) {
    testing::TestDisc disc = testing::MakeTestDisc();
    disc.Sector(20)[100] ^= 1;  // data changed, codes kept: EDC and P/Q both wrong
    disc.Sector(22)[0] = 7;     // bad sync, nothing else checked
    disc.Sector(23)[15] = 1;    // mode 1 ...
    disc.Sector(23)[14] ^= 1;   // ... at the wrong address
    MemorySource source(disc.image);
    const ScanReport one = ScanImage(source, {});
    EXPECT_EQ(Sum(one.kindCounts), disc.SectorCount());
    EXPECT_EQ(one.Count(K::Form1EdcWrong), 1u);
    EXPECT_EQ(one.Count(K::Form1ParityWrong), 0u);
    EXPECT_EQ(one.AlsoCount(K::Form1EdcWrong, K::Form1ParityWrong), 1u);
    EXPECT_EQ(one.Count(K::BadSync), 1u);
    EXPECT_EQ(one.Count(K::WrongAddress), 1u);
    EXPECT_EQ(one.Count(K::WrongMode), 0u);
    EXPECT_EQ(one.AlsoCount(K::WrongAddress, K::WrongMode), 1u);
    EXPECT_EQ(one.badSectors, 3u);

    // Random bytes with a partial last sector: every sector is bad, the partial one too.
    testing::Bytes noise(425 * Raw + 700);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    MemorySource noiseSource(noise);
    const ScanReport random = ScanImage(noiseSource, {});
    EXPECT_EQ(random.SectorTotal(), 426u);
    EXPECT_EQ(Sum(random.kindCounts), 426u);
    EXPECT_EQ(random.badSectors, 426u);
    EXPECT_EQ(random.Count(K::BadSync), 425u);
    EXPECT_EQ(random.Count(K::TruncatedTail), 1u);
}

TEST(ScanImage, CountsAPartialLastSectorAsItsOwnKind) {
    for (const std::uint64_t sectors : {0u, 3u}) {
        const testing::Bytes bytes(sectors * Raw + 1000, 0);
        MemorySource source(bytes);
        const ScanReport report = ScanImage(source, {});
        EXPECT_EQ(report.sectorCount, sectors);
        EXPECT_EQ(report.Count(K::Empty), sectors);
        EXPECT_EQ(report.Count(K::TruncatedTail), 1u);
        ASSERT_EQ(report.badRuns.size(), 1u);
        EXPECT_EQ(report.badRuns[0].first, sectors);
        EXPECT_EQ(report.badRuns[0].kinds, KindSet(K::TruncatedTail));
        EXPECT_FALSE(report.Sound());
    }
}

} // namespace
} // namespace kitloom::health
