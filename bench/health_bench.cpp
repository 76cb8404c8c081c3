// The cost of image health: the sector codes (EDC over a Form 1 sector's 2056 covered
// bytes; checking and making a Form 1 sector's codes), classifying one sector, and the
// whole scan over an image made up as it is read (no disk), by workers and by size: the
// time per byte should not change with the size. bench/verify_vs_md5sum.sh times the
// whole command on a file.
#include <benchmark/benchmark.h>

#include <vector>

#include "disc/edc_ecc.h"
#include "health/health_fixtures.h"
#include "health/image_scan.h"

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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * source.Size()));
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

BENCHMARK_MAIN();
