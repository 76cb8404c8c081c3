// Open + ExtractFile + InsertFile of a 50 KB team file. In memory only the disc engine is
// measured, on a small and a larger image: just the directory sectors and the file's own
// sectors are touched, so both should cost the same. On a 700 MB sparse image file the
// file layer and the flushes of the journalled write come on top.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "disc/disc_catalogue.h"
#include "disc/memory_image_store.h"
#include "disc/raw_image.h"
#include "sample/image_builder.h"
#include "support/temp_folder.h"

namespace {

using namespace kitloom;

constexpr std::size_t TeamFileSize = 50 * 1024;
constexpr int Teams = 41;

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}

// A disc of 41 team files, and two replacements used in turn, so that every insertion
// really rewrites its sectors.
struct Workbench {
    explicit Workbench(std::uint64_t imageMegabytes) : sectors(imageMegabytes * 1024 * 1024 / disc::Sector::RawSize) {
        for (int team = 0; team < Teams; ++team) {
            const std::string name = "\\BIN\\TEX_" + std::string(team < 10 ? "0" : "") + std::to_string(team) + ".BIN";
            builder.AddFile(name, Bytes(TeamFileSize, static_cast<std::uint8_t>(team)));
        }
        for (int i = 0; i < 2; ++i) sources.push_back(folder.Write("source" + std::to_string(i), Bytes(TeamFileSize, 0xA5 + i)));
    }
    // Extracts one file and inserts over another; false when either failed.
    bool Run(disc::DiscCatalogue& catalogue) {
        return catalogue.ExtractFile("\\BIN\\TEX_08.BIN", extracted).has_value() &&
               catalogue.InsertFile("\\BIN\\TEX_11.BIN", sources[turn++ % sources.size()]).has_value();
    }

    std::uint64_t sectors;
    sample::RawImageBuilder builder;
    testing::TempFolder folder;
    std::vector<std::string> sources;
    std::string extracted = folder.File("out.tex");
    std::size_t turn = 0;
};

// A fresh catalogue per iteration, opened by `open`, then the extraction and insertion.
template <typename Open>
void Measure(benchmark::State& state, Workbench& bench, Open open) {
    for (auto _ : state) {
        disc::DiscCatalogue catalogue;
        if (!open(catalogue) || !bench.Run(catalogue)) {
            state.SkipWithError("operation failed");
            break;
        }
    }
    state.counters["imageMB"] = static_cast<double>(state.range(0));
}

void InMemory(benchmark::State& state) {
    Workbench bench(static_cast<std::uint64_t>(state.range(0)));
    disc::MemoryImageStore image(bench.builder.Build(bench.sectors));
    Measure(state, bench, [&](disc::DiscCatalogue& catalogue) { return catalogue.Open(image).has_value(); });
}

void OnAnImageFile(benchmark::State& state) {
    Workbench bench(static_cast<std::uint64_t>(state.range(0)));
    const std::string image = bench.folder.File("disc.bin");
    if (!bench.builder.WriteTo(image, bench.sectors)) {
        state.SkipWithError("cannot write the image");
        return;
    }
    Measure(state, bench, [&](disc::DiscCatalogue& catalogue) { return catalogue.Open(image).has_value(); });
}

} // namespace

BENCHMARK(InMemory)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);
BENCHMARK(OnAnImageFile)->Arg(700)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
