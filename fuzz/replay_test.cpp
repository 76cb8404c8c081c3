// Runs every fuzz body over its seeds and over the inputs kept from earlier findings,
// in the ordinary build, without libFuzzer. A body aborts on a broken invariant, which
// fails the test program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "fuzz/seed_corpus.h"
#include "support/temp_folder.h"

namespace kitloom::fuzz {

// Names the target in test listings instead of dumping its bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

namespace {

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, SeedsPass) {
    const std::vector<ByteVector> seeds = SeedInputs(GetParam().name);
    ASSERT_FALSE(seeds.empty());
    for (const ByteVector& seed : seeds) EXPECT_EQ(GetParam().body(seed), 0);
}

TEST_P(FuzzReplay, KeptFindingsPass) {
    const std::filesystem::path folder = std::filesystem::path(KITLOOM_FUZZ_REGRESSIONS) / std::string(GetParam().name);
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no findings kept for " << GetParam().name;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        if (!file.is_regular_file() || file.path().filename().string().starts_with(".")) continue;
        SCOPED_TRACE(file.path().string());
        EXPECT_EQ(GetParam().body(testing::ReadBytes(file.path())), 0);
    }
}

// The empty input and a few degenerate ones belong to every target.
TEST_P(FuzzReplay, DegenerateInputsPass) {
    for (const ByteVector& input : {ByteVector{}, ByteVector(1, 0), ByteVector(100, 0xFF), ByteVector(3000, 0)})
        EXPECT_EQ(GetParam().body(input), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(FuzzTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::fuzz
