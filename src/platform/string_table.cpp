#include "platform/string_table.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace kitloom::platform {
namespace {

struct StringEntry {
    int id;
    std::string_view text;
};

constexpr std::array Strings{
#define KITLOOM_STRING(id, text) StringEntry{id, text},
#include "string_table.inc"
#undef KITLOOM_STRING
};

static_assert(std::is_sorted(Strings.begin(), Strings.end(),
                             [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; }),
              "keep the string table in number order");

} // namespace

std::string_view LoadString(int id) {
    const auto found = std::lower_bound(Strings.begin(), Strings.end(), id,
                                        [](const StringEntry& entry, int wanted) { return entry.id < wanted; });
    return found != Strings.end() && found->id == id ? found->text : std::string_view{};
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

} // namespace kitloom::platform
