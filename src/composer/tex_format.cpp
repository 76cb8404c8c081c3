#include "composer/tex_format.h"

#include <algorithm>
#include <cstdio>

#include "platform/file.h"

namespace kitloom::composer {

namespace {

std::uint16_t ReadLe16(ByteSpan bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::string WithPath(const char* format, const std::string& path) {
    // The texts hold a single %s; build them by hand so a '%' in the path stays literal.
    std::string text = format;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

constexpr const char* NotFoundText = "Error opening file :\n%s\nFile NOT found!\n";
constexpr const char* InvalidFileText = "Error opening file :\n%s\nInvalid File!\n";
constexpr const char* UnreadableText = "Error opening file :\n%s\nThe file could not be read!\n";
constexpr const char* BadHeaderQuestion =
    "Error opening TEX file!\nThe file SHOULD be a valid standard TEX BIN!\n\nDo you want to continue (at your risk)?";

} // namespace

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

bool CheckTexFile(const std::string& path, platform::Prompts& prompts) {
    using platform::Icon;
    const auto status = platform::GetFileStatus(path);
    if (!status) {
        prompts.Message(WithPath(NotFoundText, path), Icon::Error);
        return false;
    }
    const std::uint8_t attributes = status->attributes;
    if (attributes != platform::Attribute::Normal && attributes != platform::Attribute::Archive &&
        attributes != platform::Attribute::ReadOnly) {
        prompts.Message(WithPath(InvalidFileText, path), Icon::Error);
        return false;
    }

    TexHeader header;
    std::size_t got = 0;
    {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            prompts.Message(WithPath(UnreadableText, path), Icon::Error);
            return false;
        }
        got = std::fread(header.bytes.data(), 1, header.bytes.size(), file);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) {
            prompts.Message(WithPath(UnreadableText, path), Icon::Error);
            return false;
        }
    }
    // A short file breaks the rule: only the bytes actually read are judged.
    if (CheckTexHeader(ByteSpan(header.bytes).first(got))) return true;
    return prompts.Ask(BadHeaderQuestion, Icon::Error);
}

} // namespace kitloom::composer
