#pragma once
// The program's texts (resources/string_table.inc), shared by the operations, the
// command-line tool and the windows, each referred to by its name:
//     prompts.Message(FormatString(StringId::SwapSummary, {gameName, imagePath, ...}), ...);
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kitloom::messages {

enum class StringId : std::uint16_t {
#define KITLOOM_STRING(name, number, text) name,
#include "string_table.inc"
#undef KITLOOM_STRING
};
inline constexpr std::size_t StringCount = 0
#define KITLOOM_STRING(name, number, text) +1
#include "string_table.inc"
#undef KITLOOM_STRING
    ;

// Every text of the table is UTF-8, for the windows as for the messages: the build refuses
// an entry that is not (a byte that starts no character, a character cut short, an overlong
// form, a surrogate or a value past U+10FFFF).
constexpr bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07u;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            value = (value << 6) | (next & 0x3Fu);
        }
        if ((length == 3 && value < 0x800) || (length == 4 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string_view LoadString(StringId id);
// The same as a string of its own, for texts joined to others.
inline std::string LoadStdString(StringId id) { return std::string(LoadString(id)); }

// The text the windows' resources know by `number` (101 to 178); empty when there is none.
std::string_view LoadString(int number);

// `format` with each "%s" replaced by the next of `values`, in order ("%%" stands for "%").
// The values are never read as formats themselves, so a path with a '%' in it is safe.
std::string FormatString(std::string_view format, std::span<const std::string_view> values);
inline std::string FormatString(std::string_view format, std::initializer_list<std::string_view> values) {
    return FormatString(format, std::span<const std::string_view>(values.begin(), values.size()));
}
inline std::string FormatString(StringId id, std::initializer_list<std::string_view> values) {
    return FormatString(LoadString(id), values);
}

} // namespace kitloom::messages
