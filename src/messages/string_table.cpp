#include "messages/string_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "platform/version.h"

namespace kitloom::messages {
namespace {

struct StringEntry {
    int number;
    std::string_view text;
};

// In the order of StringId, so a name indexes the table directly.
constexpr std::array Strings{
#define KITLOOM_STRING(name, number, text) StringEntry{number, text},
#include "string_table.inc"
#undef KITLOOM_STRING
};

constexpr bool NumbersAreUnique() {
    for (std::size_t i = 0; i < Strings.size(); ++i)
        for (std::size_t j = i + 1; j < Strings.size(); ++j)
            if (Strings[i].number != 0 && Strings[i].number == Strings[j].number) return false;
    return true;
}
static_assert(NumbersAreUnique(), "two texts of the string table share a number");

constexpr bool AllUtf8() {
    return std::all_of(Strings.begin(), Strings.end(), [](const StringEntry& entry) { return IsUtf8(entry.text); });
}
static_assert(AllUtf8(), "a text of the string table is not valid UTF-8");

} // namespace

std::string_view LoadString(StringId id) {
    const auto index = static_cast<std::size_t>(id);
    return index < Strings.size() ? Strings[index].text : std::string_view{};
}

std::string_view LoadString(int number) {
    if (number <= 0) return {};
    const auto found = std::find_if(Strings.begin(), Strings.end(),
                                    [number](const StringEntry& entry) { return entry.number == number; });
    return found != Strings.end() ? found->text : std::string_view{};
}

std::string FormatString(std::string_view format, std::span<const std::string_view> values) {
    std::string text;
    text.reserve(format.size());
    auto next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                if (next != values.end()) text.append(*next++);
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                text.push_back('%');
                ++i;
                continue;
            }
        }
        text.push_back(format[i]);
    }
    return text;
}

} // namespace kitloom::messages
