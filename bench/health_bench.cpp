// The cost of image health: the sector codes (EDC over a Form 1 sector's 2056 covered
// bytes; checking and making a Form 1 sector's codes), classifying one sector, the whole
// scan over an image made up as it is read (no disk), by workers and by size: the time per
// byte should not change with the size; and verify against repair of an image in memory
// with some stale sectors: repair should cost verify and a little per sector it mends.
// bench/verify_vs_md5sum.sh times the whole commands on a file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <vector>

#include "disc/edc_ecc.h"
#include "disc/memory_image_store.h"
#include "health/health_fixtures.h"
#include "health/image_scan.h"
#include "health/repair_image.h"

namespace {

using namespace kitloom;

constexpr std::int64_t Megabyte = 1000 * 1000;

std::vector<std::uint8_t> Form1Sector() {
    testing::SyntheticSource source(1001);
    std::vector<std::uint8_t> sector(disc::Sector::RawSize);
    source.ReadAt(1000 * disc::Sector::RawSize, sector);
    return sector;
}

void BM_ComputeEdcForm1(benchmark::State& state) {
    const auto sector = Form1Sector();
    const auto covered = std::span(sector).subspan(disc::Sector::SubheaderOffset, 2056);
    for (auto _ : state) benchmark::DoNotOptimize(disc::ComputeEdc(covered));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2056);
}

void BM_SectorErrorCodesValidForm1(benchmark::State& state) {
    const auto sector = Form1Sector();
    for (auto _ : state)
        benchmark::DoNotOptimize(disc::SectorErrorCodesValid(disc::ConstRawSector(sector.data(), disc::Sector::RawSize)));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * disc::Sector::RawSize);
}

void BM_RegenerateSectorCodesForm1(benchmark::State& state) {
    auto sector = Form1Sector();
    for (auto _ : state) {
        disc::RegenerateSectorCodes(disc::RawSector(sector.data(), disc::Sector::RawSize));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * disc::Sector::RawSize);
}

void BM_ClassifySectorForm1(benchmark::State& state) {
    const auto sector = Form1Sector();
    for (auto _ : state)
        benchmark::DoNotOptimize(health::ClassifySector(disc::ConstRawSector(sector.data(), disc::Sector::RawSize), 1000));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * disc::Sector::RawSize);
}

// Arguments: workers, image size in MB.
void BM_ScanImage(benchmark::State& state) {
    const auto bytes = static_cast<std::uint64_t>(state.range(1) * Megabyte);
    testing::SyntheticSource source(bytes / disc::Sector::RawSize);
    health::ScanOptions options;
    options.workers = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        const health::ScanReport report = health::ScanImage(source, {}, options);
        if (!report.Sound()) state.SkipWithError("the synthetic image should be sound");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.ByteCount()));
}

// An image of `megabytes` in memory: the test disc's file system, then sound Form 1 sectors.
std::vector<std::uint8_t> MemoryImage(std::int64_t megabytes) {
    testing::SyntheticSource synthetic(static_cast<std::uint64_t>(megabytes * Megabyte) / disc::Sector::RawSize);
    std::vector<std::uint8_t> image(synthetic.ByteCount());
    synthetic.ReadAt(0, image);
    const testing::TestDisc disc = testing::MakeTestDisc();
    std::copy_n(disc.image.begin(), disc.usedSectors * disc::Sector::RawSize, image.begin());
    return image;
}

// Flips a data byte in `count` sectors spread over the image past its file system: a patch
// that kept the old codes. Flipping again makes the next patch.
void Patch(disc::ImageStore& store, std::int64_t count) {
    const auto image = store.OpenImage(disc::ImageAccess::ReadWrite);
    const std::uint64_t sectors = *image->Size() / disc::Sector::RawSize, first = 100;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint64_t sector = first + static_cast<std::uint64_t>(i) * (sectors - first) / static_cast<std::uint64_t>(count);
        std::array<std::uint8_t, 1> byte{};
        const std::uint64_t at = sector * disc::Sector::RawSize + disc::Sector::UserDataOffset + 7;
        image->ReadAt(at, byte);
        byte[0] ^= 0x40;
        image->WriteAt(at, byte);
    }
}

// Arguments: image size in MB, stale sectors. The scan that repair runs, writing nothing.
void BM_VerifyHeldImage(benchmark::State& state) {
    disc::MemoryImageStore store(MemoryImage(state.range(0)));
    Patch(store, state.range(1));
    const auto image = store.OpenImage(disc::ImageAccess::Read);
    for (auto _ : state) {
        const auto result = health::VerifyHeldImage("bench.bin", *image, {});
        if (!result || result->scan.badSectors != static_cast<std::uint64_t>(state.range(1)))
            state.SkipWithError("the scan should find every stale sector");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * store.Image().size()));
}

// The same image repaired: the scan, reading the stale sectors again, fresh codes, the journal
// of their old bytes and the writes, all in memory.
void BM_RepairImage(benchmark::State& state) {
    disc::MemoryImageStore store(MemoryImage(state.range(0)));
    const auto expected = state.range(1) == 0 ? health::RepairOutcome::NothingToDo : health::RepairOutcome::Repaired;
    for (auto _ : state) {
        state.PauseTiming();
        Patch(store, state.range(1));
        state.ResumeTiming();
        auto plan = health::PlanRepair(store, {});
        // Yes to the question, as the user who asked for the repair answers it.
        if (!plan || plan->Finish(true).outcome != expected) state.SkipWithError("the repair should mend every stale sector");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * store.Image().size()));
}

} // namespace

BENCHMARK(BM_ComputeEdcForm1);
BENCHMARK(BM_SectorErrorCodesValidForm1);
BENCHMARK(BM_RegenerateSectorCodesForm1);
BENCHMARK(BM_ClassifySectorForm1);
BENCHMARK(BM_ScanImage)
    ->Args({1, 64})
    ->Args({2, 64})
    ->Args({2, 16})
    ->Args({2, 256})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_VerifyHeldImage)->Args({64, 0})->Args({64, 1000})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RepairImage)
    ->Args({64, 0})
    ->Args({64, 1000})
    ->Args({64, 10000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
