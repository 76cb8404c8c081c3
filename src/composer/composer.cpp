#include "composer/composer.h"

#include <algorithm>
#include <string_view>

#include "platform/file.h"
#include "messages/string_table.h"

namespace kitloom::composer {

namespace {

using messages::Icon;
using messages::StringId;

// A refusal of the composition: the reason, then that nothing was written.
messages::Error Refusal(StringId reason, std::vector<std::string> values) {
    return messages::Message(reason, std::move(values), Icon::Error)
        .Append(StringId::NoFileWritten)
        .WithCaption(StringId::WarningCaption);
}

// One source file, opened for one read and closed again.
class SourceReader {
public:
    explicit SourceReader(const std::string& path)
        : file(platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::Read)) {}

    bool IsOpen() const { return file.has_value(); }

    // Reads up to out.size() bytes at `offset`; bytes past the end of the file stay zero.
    bool ReadAt(std::size_t offset, std::span<std::uint8_t> out) { return file->ReadUpTo(offset, out).has_value(); }

private:
    std::optional<platform::File> file;
};

struct SourceBlock {
    TexHeader header;
    TexRange range;
    std::vector<std::uint8_t> bytes;
};

messages::Error Unreadable(const std::string& path) {
    return messages::Message(StringId::SourceUnreadable, {path}, Icon::Error).Append(StringId::NoFileWritten);
}

} // namespace

const std::array<SlotInfo, SlotCount> Slots{{
    {"Players Texture Shirt 1", SlotKind::Texture, 0, 1, 1, 0, 0, 0,
     "Open TEX file containing Texture of All Players Shirt 1", "p1-texture"},
    {"Players Palette Shirt 1", SlotKind::Palette, 0, 6, 3, 1, 0, 0,
     "Open TEX file containing Palette of Players Shirt 1", "p1-palette"},
    {"Players Texture Shirt 2", SlotKind::Texture, 1, 1, 5, 2, 0, 0,
     "Open TEX file containing Texture of All Players Shirt 2", "p2-texture"},
    {"Players Palette Shirt 2", SlotKind::Palette, 1, 6, 7, 3, 0, 0,
     "Open TEX file containing Palette of Players Shirt 2", "p2-palette"},
    {"Goalkeppers Palette Shirt 1", SlotKind::Palette, 2, 6, 4, 4, 0, 0,
     "Open TEX file containing Palette of GoalKeepers Shirt 1", "g1-palette"},
    {"Goalkeppers Palette Shirt 2", SlotKind::Palette, 3, 6, 8, 5, 0, 0,
     "Open TEX file containing Palette of GoalKeepers Shirt 2", "g2-palette"},
    {"Captain Strip Palette 1", SlotKind::Palette, 4, 6, 2, 9, 0, 0,
     "Open TEX file containing Captain Strip Palette 1.", "s1-palette"},
    {"Captain Strip Palette 2", SlotKind::Palette, 5, 6, 6, 10, 0, 0,
     "Open TEX file containing Captain Strip Palette 2", "s2-palette"},
    {"Mini Flags Texture", SlotKind::Fixed, 0, 0, 9, 7, 6, 7, "Open TEX file containing Mini Flags Texture",
     "mf-texture"},
    {"Mini Flags Palette", SlotKind::Palette, 6, 6, 10, 8, 0, 0, "Open TEX file containing Mini Flags Palette",
     "mf-palette"},
    {"Refree Texture Shirt", SlotKind::Fixed, 0, 0, 11, 11, 8, 11, "Open TEX file containing Refree Texture Shirt",
     "referee"},
}};

std::string PartAbbreviation(unsigned part) {
    // The texture parts carry the names of the first two palette parts.
    return part < PaletteParts.size() ? PaletteParts[part].abbreviation : "";
}

std::array<ComponentSlot, SlotCount> DefaultSlots() {
    std::array<ComponentSlot, SlotCount> slots;
    for (std::size_t i = 0; i < SlotCount; ++i) {
        if (Slots[i].kind == SlotKind::Fixed) continue;
        slots[i].part = Slots[i].defaultPart;
        slots[i].partName = PartAbbreviation(Slots[i].defaultPart);
    }
    return slots;
}

std::optional<std::pair<unsigned, unsigned>> SlotPointers(std::size_t slot, std::uint8_t part) {
    if (slot >= SlotCount) return std::nullopt;
    const SlotInfo& info = Slots[slot];
    if (info.kind == SlotKind::Fixed) return std::pair{info.fixedFrom, info.fixedTo};
    const TexPart* texPart =
        FindTexPart(info.kind == SlotKind::Texture ? TexPartKind::Texture : TexPartKind::Palette, part);
    if (texPart == nullptr) return std::nullopt;
    return std::pair{texPart->fromPointer, texPart->toPointer};
}

std::string ComposeSummary(const ComposerInputs& inputs) { return ComposeQuestion(inputs).Text(); }

messages::Result<void> CheckComposeInputs(const ComposerInputs& inputs) {
    bool allValid = true;
    for (const ComponentSlot& slot : inputs.components) allValid = allValid && slot.valid;
    if (inputs.newFileChosen && allValid) return {};
    const StringId text = !inputs.newFileChosen
                              ? (allValid ? StringId::ComposeNoNewFile : StringId::ComposeNothingChosen)
                              : StringId::ComposeSourceMissing;
    return messages::Message(StringId::InvalidParams, {}, Icon::Error)
        .Append("\n\n")
        .Append(text)
        .WithCaption(StringId::WarningCaption);
}

messages::Message ComposeQuestion(const ComposerInputs& inputs) {
    std::vector<std::string> values{inputs.newFilePath};
    for (std::size_t i = 0; i < SlotCount; ++i) {
        values.push_back(inputs.components[i].sourcePath);
        if (Slots[i].kind != SlotKind::Fixed) values.push_back(inputs.components[i].partName);
    }
    return messages::Message(StringId::ComposeSummary, std::move(values), Icon::Information);
}

std::optional<messages::Message> ReplaceQuestion(const std::string& newFilePath) {
    const auto path = platform::PathFromUtf8(newFilePath);
    const auto status = platform::GetFileStatus(path);
    // A folder, device or pipe is no file to replace; writing refuses it with its reason.
    constexpr std::uint8_t NoFile = platform::Attribute::Directory | platform::Attribute::System;
    if (!status || (status->attributes & NoFile) != 0) return std::nullopt;
    TexHeader header;
    const auto read = platform::ReadFileStart(path, header.bytes);
    const bool isTex = read && *read == header.bytes.size() && CheckTexHeader(header.Span()) &&
                       status->size <= Tex::MaxFileSize;
    if (isTex) return std::nullopt;
    return messages::Message(StringId::ReplaceNonTexFile, {newFilePath, std::to_string(status->size)},
                             Icon::Information);
}

messages::Result<std::vector<std::uint8_t>> AssembleTexFile(const ComposerInputs& inputs) {
    std::array<SourceBlock, SlotCount> blocks;
    std::size_t total = Tex::HeaderSize;
    for (std::size_t i = 0; i < SlotCount; ++i) {
        const ComponentSlot& slot = inputs.components[i];
        const auto pointers = SlotPointers(i, slot.part);
        if (!pointers) return Refusal(StringId::InvalidPart, {std::to_string(slot.part), Slots[i].rowLabel});
        SourceReader source(slot.sourcePath);
        SourceBlock& block = blocks[i];
        if (!source.IsOpen() || !source.ReadAt(0, block.header.bytes)) return Unreadable(slot.sourcePath);
        block.range = BlockRange(block.header.Span(), pointers->first, pointers->second);
        if (!block.range.Valid()) {
            return Refusal(StringId::BlockEndsBeforeStart, {slot.sourcePath, Slots[i].rowLabel,
                                                            std::to_string(block.range.end),
                                                            std::to_string(block.range.start)});
        }
        total += block.range.Length();
        if (total > Tex::MaxFileSize)
            return Refusal(StringId::TexTooLarge, {std::to_string(Tex::MaxFileSize), Slots[i].rowLabel, slot.sourcePath});
        // A source shorter than its header claims leaves the rest of the block zero.
        block.bytes.assign(block.range.Length(), 0);
        if (!source.ReadAt(block.range.FileStart(), block.bytes)) return Unreadable(slot.sourcePath);
    }

    std::vector<std::uint8_t> file(total, 0);
    // E6 and every mark come from the first slot's source.
    std::copy(blocks[0].header.bytes.begin(), blocks[0].header.bytes.end(), file.begin());
    std::size_t write = Tex::HeaderSize;
    for (const std::size_t i : PlacementOrder) {
        const SourceBlock& block = blocks[i];
        const std::size_t length = block.bytes.size();
        std::copy(block.bytes.begin(), block.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(write));
        // A block shorter than 20 bytes has its position halfword before its own start; it may
        // fall into an earlier block, but never into the header, whose marks must survive.
        // Every offset fits 16 bits: the total was held to Tex::MaxFileSize above.
        if (write + length >= Tex::HeaderSize + Tex::PositionFromEnd) {
            WriteLe16(file, write + length - Tex::PositionFromEnd, static_cast<std::uint16_t>(write));
        }
        write += length;
        WriteLe16(file, Slots[i].endEntry * Tex::EntrySize, static_cast<std::uint16_t>(write - Tex::TexOffsetBase));
    }
    return file;
}

messages::Result<messages::Message> MakeTexFile(const ComposerInputs& inputs) {
    auto bytes = AssembleTexFile(inputs);
    if (!bytes) return std::move(bytes.error());

    std::error_code error;
    if (!platform::ReplaceFileAtomically(platform::PathFromUtf8(inputs.newFilePath), *bytes, error))
        return messages::Error(StringId::NewTexNotWritten, {inputs.newFilePath, error.message()}, Icon::Error);
    return messages::Message(StringId::ComposeSucceeded, {}, Icon::Information).WithCaption(StringId::SuccessCaption);
}

} // namespace kitloom::composer
