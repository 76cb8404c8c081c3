// Open + ExtractFile + InsertFile of a 50 KB file on a small and a 700 MB sparse image.
// Only directory sectors and the file's own sectors are touched, so both should cost the same.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disc/disc_catalogue.h"
#include "disc/image_builder.h"
#include "disc/raw_image.h"
#include "platform/prompts.h"

namespace {

using namespace kitloom;

class SilentPrompts : public platform::Prompts {
public:
    platform::Answer Show(std::string_view, std::string_view, platform::Icon, platform::Buttons) override {
        return platform::Answer::No;
    }
};

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}

void OpenExtractInsert(benchmark::State& state) {
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(state.range(0)) * 1024 * 1024;
    const auto folder = std::filesystem::temp_directory_path() / ("kitloom-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string image = (folder / "disc.bin").string();
    const std::string extracted = (folder / "out.tex").string();
    const std::string sources[2] = {(folder / "a.tex").string(), (folder / "b.tex").string()};

    disc::RawImageBuilder builder;
    for (int team = 0; team < 41; ++team) {
        const std::string name = "\\BIN\\TEX_" + std::string(team < 10 ? "0" : "") + std::to_string(team) + ".BIN";
        builder.AddFile(name, Bytes(50 * 1024, static_cast<std::uint8_t>(team)));
    }
    if (!builder.WriteTo(image, imageBytes / disc::Sector::RawSize)) {
        state.SkipWithError("cannot write the image");
        return;
    }
    // Two sources in turn, so that every insertion really rewrites its sectors.
    for (int i = 0; i < 2; ++i) {
        const auto replacement = Bytes(50 * 1024, static_cast<std::uint8_t>(0xA5 + i));
        std::ofstream(sources[i], std::ios::binary).write(reinterpret_cast<const char*>(replacement.data()),
                                                          static_cast<std::streamsize>(replacement.size()));
    }
    std::size_t turn = 0;

    SilentPrompts prompts;
    for (auto _ : state) {
        disc::DiscCatalogue catalogue(prompts);
        const bool ok = catalogue.Open(image) && catalogue.ExtractFile("\\BIN\\TEX_08.BIN", extracted) &&
                        catalogue.InsertFile("\\BIN\\TEX_11.BIN", sources[turn++ % 2]);
        if (!ok) {
            state.SkipWithError("operation failed");
            break;
        }
    }
    state.counters["imageMB"] = static_cast<double>(imageBytes) / (1024 * 1024);
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(OpenExtractInsert)->Arg(5)->Arg(700)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
