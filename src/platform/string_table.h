#pragma once
// The program's numbered texts (resources/string_table.inc), shared by the operations,
// the command-line tool and the windows:
//     prompts.Message(FormatString(LoadString(173), {gameName, imagePath, ...}), ...);
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kitloom::platform {

// The text of string `id`; empty when the table has no such string.
std::string_view LoadString(int id);

// `format` with each "%s" replaced by the next of `values`, in order ("%%" stands for "%").
// The values are never read as formats themselves, so a path with a '%' in it is safe.
std::string FormatString(std::string_view format, std::span<const std::string_view> values);
inline std::string FormatString(std::string_view format, std::initializer_list<std::string_view> values) {
    return FormatString(format, std::span<const std::string_view>(values.begin(), values.size()));
}

} // namespace kitloom::platform
