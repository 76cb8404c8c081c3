#pragma once
// The shirt composer: builds a new TEX file from eleven blocks, each taken from a source
// TEX file that the user chose. Shared by the Make New Shirt window and kitloom-cli, which
// run the Make File command's steps and ask its questions between them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "composer/tex_format.h"
#include "messages/error.h"

namespace kitloom::composer {

constexpr std::size_t SlotCount = 11;

// One component of the new file and where it comes from.
struct ComponentSlot {
    std::string sourcePath; // empty while none is chosen
    std::uint8_t part = 0;  // part index; unused by the two fixed slots
    std::string partName;   // abbreviation of `part`; empty for the fixed slots
    bool valid = false;     // the source passed the TEX check (or was given for all rows)
};

enum class SlotKind { Texture, Palette, Fixed };

struct SlotInfo {
    const char* rowLabel;
    SlotKind kind;
    std::uint8_t defaultPart;
    std::uint8_t highestPart;
    int fillsBlock;          // block number in the new file
    unsigned endEntry;       // header entry that receives the block's end
    unsigned fixedFrom;      // pointers of the fixed slots
    unsigned fixedTo;
    const char* dialogTitle; // title of the window's file-open dialog for this row
    const char* cliName;     // kitloom-cli --slot name
};
extern const std::array<SlotInfo, SlotCount> Slots;

// The slots in the order their blocks follow one another in the new file.
constexpr std::array<std::size_t, SlotCount> PlacementOrder{0, 6, 1, 4, 2, 7, 3, 5, 8, 9, 10};

// Abbreviation of a part index (the same for texture and palette rows); empty when out of range.
std::string PartAbbreviation(unsigned part);

// Slots as a fresh window holds them: no sources, default parts.
std::array<ComponentSlot, SlotCount> DefaultSlots();

// The pointer pair a slot reads from its source with its current part, or nothing when
// the part is out of range for the slot.
std::optional<std::pair<unsigned, unsigned>> SlotPointers(std::size_t slot, std::uint8_t part);

struct ComposerInputs {
    std::string newFilePath;
    bool newFileChosen = false;
    std::array<ComponentSlot, SlotCount> components = DefaultSlots();
};

// The confirmation text, every path in full.
std::string ComposeSummary(const ComposerInputs& inputs);

// The Make File command, in the steps its shell runs:
//   1. CheckComposeInputs refuses inputs that cannot make a file (no new file, a source
//      missing or refused by its check);
//   2. ComposeQuestion is the summary, asked Yes or No;
//   3. ReplaceQuestion, when there is one, is asked next;
//   4. MakeTexFile makes the file; its message says so.
// A No to either question ends the command with nothing more said and nothing written.
messages::Result<void> CheckComposeInputs(const ComposerInputs& inputs);
messages::Message ComposeQuestion(const ComposerInputs& inputs);

// A TEX file in the new file's place is replaced without a question, as the summary said;
// anything else there (a disc image chosen by mistake, say) only when the user says Yes to
// this question, asked when the Make File command gets there.
std::optional<messages::Message> ReplaceQuestion(const std::string& newFilePath);

// Reads every source and assembles the new file in memory. Refuses a source that cannot be
// read, a block whose end lies before its start, or blocks that would not fit in a TEX file.
messages::Result<std::vector<std::uint8_t>> AssembleTexFile(const ComposerInputs& inputs);

// Assembles the file and replaces `newFilePath` with it in one step; the message that says
// it was made. Every source is read before the new file is touched, so it may be one of them.
messages::Result<messages::Message> MakeTexFile(const ComposerInputs& inputs);

} // namespace kitloom::composer
