// The composer over arbitrary sources. Every question is answered at once, so a run
// never waits; the result is checked against what a composed file must look like.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "composer/composer.h"
#include "fuzz/composer_input.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_targets.h"
#include "platform/byte_order.h"
#include "support/shell_steps.h"
#include "support/silent_prompts.h"

namespace kitloom::fuzz {

namespace {

using namespace composer;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "composer: %s\n", what);
    std::abort();
}

// The low halfword of a header entry.
std::uint16_t Low(const std::vector<std::uint8_t>& file, unsigned entry) { return ReadLe16(file, Tex::EntrySize * entry); }

// What any composed file must satisfy, whatever its sources held.
void CheckComposedShape(const std::vector<std::uint8_t>& file) {
    if (file.size() < Tex::HeaderSize) Fail("composed file shorter than its header");
    if (file.size() > Tex::MaxFileSize) Fail("composed file over 65,535 bytes");
    // Block ends, in placement order, never go back and the last one ends the file.
    unsigned previous = Tex::BodyStart;
    for (const std::size_t slot : PlacementOrder) {
        const unsigned end = Low(file, Slots[slot].endEntry);
        if (end < previous) Fail("block ends out of order");
        previous = end;
    }
    if (previous + Tex::TexOffsetBase != file.size()) Fail("last block does not end the file");
}

// The composition worked out again from the sources in memory: nothing when it must be
// refused (a part out of range, a block ending before its start, more than 65,535 bytes).
// A position halfword that would land in the header is left out, so the marks survive.
std::optional<std::vector<std::uint8_t>> ExpectedComposition(const ComposerInput& composition) {
    struct Block {
        std::vector<std::uint8_t> bytes;
    };
    std::array<Block, SlotCount> blocks;
    std::size_t total = Tex::HeaderSize;
    auto sourceOf = [&](std::size_t slot) -> const std::vector<std::uint8_t>& {
        return composition.sources[composition.slotSource[slot]];
    };
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        const std::uint8_t part = Slots[slot].kind == SlotKind::Fixed ? 0 : composition.slotPart[slot];
        const auto pointers = SlotPointers(slot, part);
        if (!pointers) return std::nullopt;
        const std::vector<std::uint8_t>& source = sourceOf(slot);
        const TexRange range = BlockRange(source, pointers->first, pointers->second);
        if (range.end < range.start) return std::nullopt;
        total += range.end - range.start;
        if (total > Tex::MaxFileSize) return std::nullopt;
        for (std::size_t at = range.FileStart(); at < std::size_t{range.end} + Tex::TexOffsetBase; ++at)
            blocks[slot].bytes.push_back(at < source.size() ? source[at] : 0);
    }
    std::vector<std::uint8_t> file(Tex::HeaderSize, 0);
    const std::vector<std::uint8_t>& first = sourceOf(0);
    std::copy_n(first.begin(), std::min(first.size(), Tex::HeaderSize), file.begin());
    auto put16 = [&](std::size_t at, std::size_t value) {
        file[at] = static_cast<std::uint8_t>(value & 0xFF);
        file[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    };
    for (const std::size_t slot : PlacementOrder) {
        const std::size_t start = file.size();
        file.insert(file.end(), blocks[slot].bytes.begin(), blocks[slot].bytes.end());
        if (file.size() >= Tex::HeaderSize + Tex::PositionFromEnd) put16(file.size() - Tex::PositionFromEnd, start);
        put16(4 * Slots[slot].endEntry, file.size() - Tex::TexOffsetBase);
    }
    return file;
}

} // namespace

int FuzzComposer(Bytes input) {
    const ComposerInput composition = DecodeComposerInput(input);

    std::vector<std::string> sourcePaths;
    for (std::size_t s = 0; s < composition.sources.size(); ++s)
        sourcePaths.push_back(WriteScratchFile("source" + std::to_string(s) + ".tex", composition.sources[s]));
    const std::string newName = "new.tex";
    RemoveScratchFile(newName);
    const std::string newPath =
        composition.overwriteFirstSource ? sourcePaths.front() : ScratchPath(newName);
    const std::optional<std::vector<std::uint8_t>> before = ReadScratchFile(newPath);

    ComposerInputs inputs;
    inputs.newFilePath = newPath;
    inputs.newFileChosen = true;
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        ComponentSlot& target = inputs.components[slot];
        target.sourcePath = sourcePaths[composition.slotSource[slot]];
        target.valid = true;
        if (Slots[slot].kind != SlotKind::Fixed) {
            target.part = composition.slotPart[slot];
            target.partName = PartAbbreviation(target.part);
        }
    }

    std::optional<std::vector<std::uint8_t>> assembled;
    if (auto result = AssembleTexFile(inputs)) assembled = std::move(*result);
    if (assembled) CheckComposedShape(*assembled);
    if (assembled != ExpectedComposition(composition)) Fail("assembled file differs from the composition rules");

    const messages::Answer answer =
        composition.declineConfirmation ? messages::Answer::No : messages::Answer::Yes;
    testing::SilentPrompts prompts(answer);
    const bool written = testing::Compose(inputs, prompts);
    const std::optional<std::vector<std::uint8_t>> after = ReadScratchFile(newPath);

    if (written) {
        if (composition.declineConfirmation) Fail("wrote after the confirmation was declined");
        if (!after) Fail("reported success but wrote no file");
        if (!assembled || *after != *assembled) Fail("written file differs from the assembled one");
    } else if (after != before) {
        Fail("a refused composition changed the target");
    }
    return 0;
}

} // namespace kitloom::fuzz
