#pragma once
// The fuzz target bodies. Each takes arbitrary bytes and must return without crashing,
// overrunning, hanging or allocating wildly; a broken invariant aborts. The libFuzzer
// programs and the replay test call the same functions.
#include <cstdint>
#include <span>
#include <string_view>

namespace kitloom::fuzz {

using Bytes = std::span<const std::uint8_t>;

// Catalogue walk: the input becomes an image in memory, which is opened and listed.
int FuzzCatalogue(Bytes input);
// Extraction: as above, then some entries are copied out to a scratch file and compared
// with the image's bytes.
int FuzzExtract(Bytes input);
// Insertion: a generated source of a chosen length over one entry of such an image; the
// image is compared byte for byte with what the insertion may change.
int FuzzInsert(Bytes input);
// TEX header rule, pointer numbering and block ranges over 0..100 header bytes.
int FuzzTexHeader(Bytes input);
// Composer over sources cut from the input, answering every question with Yes.
int FuzzComposer(Bytes input);
// Recovery from a journal beside a small image in memory (fuzz/recovery_input.h), held
// to the outcome an independent model gives.
int FuzzRecovery(Bytes input);
// Verify and repair over an image in memory (as for the catalogue target): the counts add up,
// a declined repair writes nothing, an accepted one only fresh codes where it planned them.
int FuzzHealth(Bytes input);

struct FuzzTarget {
    std::string_view name;
    int (*body)(Bytes);
};

inline constexpr FuzzTarget FuzzTargets[] = {
#define KITLOOM_FUZZ_TARGET(name, body, maxLength) {#name, body},
#include "fuzz/targets.inc"
#undef KITLOOM_FUZZ_TARGET
};

} // namespace kitloom::fuzz
