#include "composer/tex_format.h"

#include <algorithm>

#include "messages/string_table.h"

namespace kitloom::composer {

const std::array<TexBlock, Tex::BlockCount> TexBlocks{{
    {1, "Players' and goalkeepers' texture, shirt 1", 0, 1, 0},
    {2, "Captain strip palette 1", 1, 9, 9},
    {3, "Players' palette, shirt 1", 9, 2, 1},
    {4, "Goalkeepers' palette, shirt 1", 2, 5, 4},
    {5, "Players' and goalkeepers' texture, shirt 2", 5, 3, 2},
    {6, "Captain strip palette 2", 3, 10, 10},
    {7, "Players' palette, shirt 2", 10, 4, 3},
    {8, "Goalkeepers' palette, shirt 2", 4, 6, 5},
    {9, "Mini flags texture", 6, 7, 7},
    {10, "Mini flags palette", 7, 8, 8},
    {11, "Referee texture", 8, 11, 11},
}};

const std::array<TexPart, 2> TextureParts{{
    {"P1", 1, 0, 1},
    {"P2", 5, 5, 3},
}};

const std::array<TexPart, 7> PaletteParts{{
    {"P1", 3, 9, 2},
    {"P2", 7, 10, 4},
    {"G1", 4, 2, 5},
    {"G2", 8, 4, 6},
    {"S1", 2, 1, 9},
    {"S2", 6, 3, 10},
    {"MF", 10, 7, 8},
}};

const TexPart* FindTexPart(TexPartKind kind, unsigned index) {
    if (kind == TexPartKind::Texture) return index < TextureParts.size() ? &TextureParts[index] : nullptr;
    return index < PaletteParts.size() ? &PaletteParts[index] : nullptr;
}

bool CheckTexHeader(ByteSpan header) {
    if (header.size() < Tex::HeaderSize) return false;
    for (std::size_t k = 0; k < Tex::EntryCount; ++k) {
        if (k == Tex::UnmarkedEntry) continue;
        const std::size_t at = k * Tex::EntrySize;
        if (header[at + 2] != Tex::MarkLow || header[at + 3] != Tex::MarkHigh) return false;
    }
    return true;
}

std::uint16_t PointerValue(ByteSpan header, unsigned n) {
    if (n == 0) return Tex::BodyStart;
    if (n >= Tex::PointerCount) return 0;
    const std::size_t halfwords = std::min(header.size(), Tex::HeaderSize) / 2;
    unsigned marks = 0;
    for (std::size_t i = 0; i < halfwords; ++i) {
        if (ReadLe16(header, 2 * i) != Tex::Mark) continue;
        if (++marks == n) return i == 0 ? 0 : ReadLe16(header, 2 * (i - 1));
    }
    return 0;
}

TexRange BlockRange(ByteSpan header, unsigned fromPointer, unsigned toPointer) {
    return {PointerValue(header, fromPointer), PointerValue(header, toPointer)};
}

messages::CheckAnswer CheckTexSource(const std::string& path, const messages::LookUpTexts& texts) {
    using messages::CheckFailure;
    using messages::CheckResult;
    const auto status = messages::LookUpChosenFile(path, TexSourceAttributes, texts);
    if (!status) return CheckFailure{CheckResult::Refused, status.error()};
    TexHeader header;
    const auto got = messages::ReadChosenFileStart(path, header.bytes);
    if (!got) return CheckFailure{CheckResult::FileError, got.error()};
    messages::CheckPass pass;
    pass.size = status->size;
    // A short file breaks the rule: only the bytes actually read are judged.
    if (!CheckTexHeader(ByteSpan(header.bytes).first(*got)))
        pass.question = messages::Message(messages::StringId::TexNotStandard, {}, messages::Icon::Error);
    return pass;
}

messages::CheckAnswer CheckTexFile(const std::string& path) {
    using messages::StringId;
    return CheckTexSource(path, {StringId::TexSourceNotFound, StringId::TexSourceInvalid});
}

} // namespace kitloom::composer
