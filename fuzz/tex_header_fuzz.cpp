// The TEX header rule and the pointer numbering over short, arbitrary headers. Each
// result is checked against a plain restatement of the rule, so a wrong answer counts
// as a finding, not only a crash.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "composer/tex_format.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_targets.h"

namespace kitloom::fuzz {

namespace {

using namespace composer;

constexpr std::size_t MaxInput = 100;

[[noreturn]] void Fail(const char* what, unsigned n = 0) {
    std::fprintf(stderr, "tex_header: %s (n=%u)\n", what, n);
    std::abort();
}

bool ExpectedRule(Bytes header) {
    if (header.size() < Tex::HeaderSize) return false;
    for (std::size_t k = 0; k < Tex::EntryCount; ++k) {
        if (k == Tex::UnmarkedEntry) continue;
        if (header[4 * k + 2] != 0x0F || header[4 * k + 3] != 0x80) return false;
    }
    return true;
}

// Pointer n is the halfword before the n-th 0x800F halfword among the first 48 bytes;
// 0 when there is no such mark or it is the first halfword.
std::uint16_t ExpectedPointer(Bytes header, unsigned n) {
    if (n == 0) return 16;
    unsigned marks = 0;
    const std::size_t halfwords = std::min<std::size_t>(header.size(), Tex::HeaderSize) / 2;
    for (std::size_t i = 0; i < halfwords; ++i) {
        const unsigned value = header[2 * i] | (header[2 * i + 1] << 8);
        if (value != 0x800F) continue;
        if (++marks == n) {
            if (i == 0) return 0;
            return static_cast<std::uint16_t>(header[2 * i - 2] | (header[2 * i - 1] << 8));
        }
    }
    return 0;
}

} // namespace

int FuzzTexHeader(Bytes input) {
    const Bytes header = input.first(std::min(input.size(), MaxInput));

    if (CheckTexHeader(header) != ExpectedRule(header)) Fail("CheckTexHeader disagrees with the rule");

    // 12 and above are out of range; they must stay harmless too.
    for (unsigned n = 0; n <= 14; ++n) {
        const std::uint16_t value = PointerValue(header, n);
        const std::uint16_t expected = n <= 11 ? ExpectedPointer(header, n) : 0;
        if (value != expected) Fail("PointerValue disagrees with the mark scan", n);
    }

    auto checkRange = [&](unsigned from, unsigned to) {
        const TexRange range = BlockRange(header, from, to);
        if (range.start != PointerValue(header, from) || range.end != PointerValue(header, to))
            Fail("BlockRange is not the two pointers", from * 100 + to);
        if (range.Valid() != (range.end >= range.start)) Fail("Valid() wrong", from * 100 + to);
        if (range.Length() > Tex::MaxFileSize) Fail("block longer than a TEX file can be", from * 100 + to);
        if (!range.Valid() && range.Length() != 0) Fail("inverted range has a length", from * 100 + to);
    };
    for (const TexBlock& block : TexBlocks) checkRange(block.fromPointer, block.toPointer);
    for (const TexPart& part : TextureParts) checkRange(part.fromPointer, part.toPointer);
    for (const TexPart& part : PaletteParts) checkRange(part.fromPointer, part.toPointer);

    // Arbitrary part indices from the input itself.
    if (!header.empty()) {
        const unsigned index = header[0];
        if ((FindTexPart(TexPartKind::Texture, index) != nullptr) != (index < TextureParts.size()))
            Fail("FindTexPart texture bound", index);
        if ((FindTexPart(TexPartKind::Palette, index) != nullptr) != (index < PaletteParts.size()))
            Fail("FindTexPart palette bound", index);
    }

    // The same bytes as a file on disk: a header breaking the rule is taken only on the
    // user's Yes to the check's one question; a good header is taken without a word.
    const std::string path = WriteScratchFile("source.tex", header);
    const bool ruleHolds = ExpectedRule(header);
    const messages::CheckAnswer check = CheckTexFile(path);
    if (!check) Fail("CheckTexFile refused a readable file");
    if (ruleHolds && check->question) Fail("CheckTexFile asked about a good header");
    if (!ruleHolds && (!check->question || check->question->Id() != messages::StringId::TexNotStandard))
        Fail("CheckTexFile took a broken header without asking");
    if (!check->notices.empty()) Fail("CheckTexFile had something to say on the way");
    return 0;
}

} // namespace kitloom::fuzz
