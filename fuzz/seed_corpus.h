#pragma once
// Seed inputs for every fuzz target, made in code: small valid TEX files and
// compositions of them, and small valid images. The seed program writes them into the
// build folder before fuzzing; the replay test runs them directly.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kitloom::fuzz {

using ByteVector = std::vector<std::uint8_t>;

// A TEX file that keeps the header rule: eleven blocks of these lengths (file order),
// each block's position halfword set, bytes inside blocks filled from `fill` upwards.
ByteVector MakeTexFile(const std::array<std::size_t, 11>& blockLengths, std::uint8_t fill);

std::vector<ByteVector> SeedInputs(std::string_view target);

} // namespace kitloom::fuzz
