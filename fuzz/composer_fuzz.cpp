// The composer over arbitrary sources. Every question is answered at once, so a run
// never waits; the result is checked against what a composed file must look like.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include "composer/composer.h"
#include "fuzz/composer_input.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/silent_prompts.h"

namespace kitloom::fuzz {

namespace {

using namespace composer;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "composer: %s\n", what);
    std::abort();
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint16_t Low(const std::vector<std::uint8_t>& file, unsigned entry) {
    return static_cast<std::uint16_t>(file[4 * entry] | (file[4 * entry + 1] << 8));
}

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

} // namespace

int FuzzComposer(Bytes input) {
    const ComposerInput composition = DecodeComposerInput(input);

    std::vector<std::string> sourcePaths;
    for (std::size_t s = 0; s < composition.sources.size(); ++s)
        sourcePaths.push_back(WriteScratchFile("source" + std::to_string(s) + ".tex", composition.sources[s]));
    const std::string newName = "new.tex";
    RemoveScratchFile(newName);
    const std::string newPath =
        composition.overwriteFirstSource ? sourcePaths.front() : (ScratchFolder() / newName).string();
    const std::optional<std::vector<std::uint8_t>> before = ReadWhole(newPath);

    ComposerInputs inputs;
    inputs.newFilePath = newPath;
    inputs.newFileChosen = true;
    for (std::size_t slot = 0; slot < SlotCount; ++slot) {
        ComponentSlot& target = inputs.slots[slot];
        target.sourcePath = sourcePaths[composition.slotSource[slot]];
        target.valid = true;
        if (Slots[slot].kind != SlotKind::Fixed) {
            target.part = composition.slotPart[slot];
            target.partName = PartAbbreviation(target.part);
        }
    }

    SilentPrompts assemblePrompts;
    const std::optional<std::vector<std::uint8_t>> assembled = AssembleTexFile(inputs, assemblePrompts);
    if (assembled) CheckComposedShape(*assembled);

    const platform::Answer answer =
        composition.declineConfirmation ? platform::Answer::No : platform::Answer::Yes;
    SilentPrompts prompts(answer);
    const bool written = ComposeTexFile(inputs, prompts);
    const std::optional<std::vector<std::uint8_t>> after = ReadWhole(newPath);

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
