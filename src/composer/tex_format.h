#pragma once
// The layout of a TEX file: a 48-byte header of twelve little-endian entries, then
// eleven blocks back to back. Only the header and the block boundaries are read here;
// block contents are opaque.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_order.h"
#include "messages/chosen_file.h"

namespace kitloom::composer {

using kitloom::ByteSpan;

namespace Tex {
constexpr std::size_t HeaderSize = 48;
constexpr std::size_t EntryCount = 12;
constexpr std::size_t EntrySize = 4;
constexpr std::size_t HalfwordCount = HeaderSize / 2;
// Entry 6 is the one entry that is not a block pointer.
constexpr std::size_t UnmarkedEntry = 6;
// The high halfword of every pointer entry: bytes 0x0F, 0x80.
constexpr std::uint16_t Mark = 0x800F;
constexpr std::uint8_t MarkLow = 0x0F, MarkHigh = 0x80;
// Pointers are TEX offsets: file offset minus 32.
constexpr std::size_t TexOffsetBase = 32;
// TEX offset of the first block (file offset 48, just after the header).
constexpr std::uint16_t BodyStart = 16;
// Each block keeps its own start (as a file offset) in the halfword 20 bytes before its end.
constexpr std::size_t PositionFromEnd = 20;
constexpr std::size_t PointerCount = 12;
constexpr std::size_t BlockCount = 11;
// Pointers are 16-bit, so a TEX file never holds more than this.
constexpr std::size_t MaxFileSize = 65535;
} // namespace Tex

// The first 48 bytes of a TEX file.
struct TexHeader {
    std::array<std::uint8_t, Tex::HeaderSize> bytes{};
    ByteSpan Span() const { return bytes; }
};

// True when every pointer entry (0..11 except 6) carries the mark in its high halfword.
// Fewer than 48 bytes never pass.
bool CheckTexHeader(ByteSpan header);

// Pointer 0 is always 16. Pointer n (1..11) is the halfword just before the n-th 0x800F
// halfword of the header, wherever that mark stands; 0 when the mark is the very first
// halfword. When the header holds fewer than n marks (or n > 11) the result is 0: such a
// header breaks the rule and was only taken on the user's word. A span shorter than 48 bytes
// is scanned as far as it goes.
std::uint16_t PointerValue(ByteSpan header, unsigned n);

// A block as TEX offsets; its bytes are file bytes start + 32 up to end + 32.
// end < start is possible in a broken header; callers must check Valid().
struct TexRange {
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    bool Valid() const { return end >= start; }
    std::size_t Length() const { return Valid() ? std::size_t{end} - start : 0; }
    std::size_t FileStart() const { return std::size_t{start} + Tex::TexOffsetBase; }
};

TexRange BlockRange(ByteSpan header, unsigned fromPointer, unsigned toPointer);

// The eleven blocks in file order (numbered 1..11).
struct TexBlock {
    int number;
    const char* name;
    unsigned fromPointer;
    unsigned toPointer;
    unsigned endEntry; // the entry whose low halfword is this block's end
};
extern const std::array<TexBlock, Tex::BlockCount> TexBlocks;

enum class TexPartKind { Texture, Palette };

// A block one source offers to a composer component.
struct TexPart {
    const char* abbreviation; // "P1", "P2", "G1", "G2", "S1", "S2", "MF"
    int block;                // number in TexBlocks
    unsigned fromPointer;
    unsigned toPointer;
};
extern const std::array<TexPart, 2> TextureParts;
extern const std::array<TexPart, 7> PaletteParts;

// Null when the index is out of range for the kind.
const TexPart* FindTexPart(TexPartKind kind, unsigned index);

// The attribute bytes a TEX source may have: a read-only file serves as well as a writable one.
constexpr std::array<std::uint8_t, 3> TexSourceAttributes{platform::Attribute::Normal, platform::Attribute::Archive,
                                                          platform::Attribute::ReadOnly};

// The one check of a user-chosen TEX source: looks it up (`texts` are the caller's own
// messages for a missing file and for attributes outside TexSourceAttributes) and reads its
// header. A header breaking the rule lets the file through only on the user's Yes to the
// check's question ("TexNotStandard"). Never writes the file.
messages::CheckAnswer CheckTexSource(const std::string& path, const messages::LookUpTexts& texts);

// The composer's check of a component source, with the composer's own texts.
messages::CheckAnswer CheckTexFile(const std::string& path);

} // namespace kitloom::composer
