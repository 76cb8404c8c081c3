#pragma once
// The program's texts (resources/string_table.inc), shared by the operations, the
// command-line tool and the windows, each referred to by its name:
//     prompts.Message(FormatString(StringId::SwapSummary, {gameName, imagePath, ...}), ...);
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kitloom::platform {

enum class StringId : std::uint16_t {
#define KITLOOM_STRING(name, number, text) name,
#include "string_table.inc"
#undef KITLOOM_STRING
};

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

} // namespace kitloom::platform
