// Writes the seed inputs of every fuzz target into <folder>/<target>/seed-<n>.
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_targets.h"
#include "fuzz/seed_corpus.h"
#include "platform/file.h"

int main(int argc, char** argv) {
    using namespace kitloom::fuzz;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const FuzzTarget& target : FuzzTargets) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / std::string(target.name);
        std::filesystem::create_directories(folder);
        int n = 0;
        for (const ByteVector& seed : SeedInputs(target.name)) {
            auto out = kitloom::platform::File::Open(folder / ("seed-" + std::to_string(n++)),
                                                     kitloom::platform::OpenMode::CreateOrTruncate);
            if (!out || !out->WriteAt(0, seed) || !out->Close()) {
                std::fprintf(stderr, "cannot write seeds into %s\n", folder.c_str());
                return 1;
            }
        }
    }
    return 0;
}
