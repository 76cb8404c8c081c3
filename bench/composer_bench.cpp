// How long Make File takes for the largest TEX file the format allows: reading eleven
// blocks from their sources, assembling them, and replacing the new file on disk.
#include <benchmark/benchmark.h>

#include "composer/composer.h"
#include "support/scripted_prompts.h"
#include "support/shell_steps.h"
#include "support/tex_fixture.h"

namespace {

using namespace kitloom;

struct LargestComposition {
    testing::TempFolder folder;
    composer::ComposerInputs inputs;

    LargestComposition() {
        // 48 header bytes and eleven blocks that add up to exactly 65535 bytes.
        std::array<std::size_t, 11> lengths{};
        lengths.fill(5952);
        lengths[10] = 65535 - 48 - 10 * 5952;
        const std::string source = folder.File("TEX_00.BIN");
        testing::WriteBytes(source, testing::MakeTexFile(testing::PatternBlocks(lengths, 1)));
        inputs.newFilePath = folder.File("Custom.bin");
        inputs.newFileChosen = true;
        for (auto& slot : inputs.components) {
            slot.sourcePath = source;
            slot.valid = true;
        }
    }
};

void BM_AssembleLargestTexFile(benchmark::State& state) {
    LargestComposition composition;
    for (auto _ : state) {
        auto bytes = composer::AssembleTexFile(composition.inputs);
        if (!bytes || bytes->size() != 65535) state.SkipWithError("assembly failed");
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 65535);
}
BENCHMARK(BM_AssembleLargestTexFile);

// Includes the flush to disk that makes the replacement safe.
void BM_ComposeLargestTexFile(benchmark::State& state) {
    LargestComposition composition;
    for (auto _ : state) {
        testing::ScriptedPrompts prompts;
        prompts.Answering(messages::Answer::Yes);
        if (!testing::Compose(composition.inputs, prompts)) state.SkipWithError("compose failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 65535);
}
BENCHMARK(BM_ComposeLargestTexFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
