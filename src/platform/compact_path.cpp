#include "platform/compact_path.h"

namespace kitloom::platform {

namespace {
constexpr std::string_view Ellipsis = "...";
}

std::string CompactPath(std::string_view path, std::size_t limit) {
    if (limit == 0) return {};
    const std::size_t room = limit - 1;
    if (path.size() <= room) return std::string(path);

    // Both separators count, so Windows-style paths shown on any system compact alike.
    const std::size_t lastSeparator = path.find_last_of("/\\");
    const std::string_view tail = lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator);
    if (lastSeparator != std::string_view::npos && tail.size() + Ellipsis.size() <= room) {
        const std::size_t keep = room - tail.size() - Ellipsis.size();
        std::string result(path.substr(0, keep));
        result += Ellipsis;
        result += tail;
        return result;
    }

    // Not even the file name fits: keep its beginning.
    const std::string_view name = lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
    if (room <= Ellipsis.size()) return std::string(Ellipsis.substr(0, room));
    std::string result(name.substr(0, room - Ellipsis.size()));
    result += Ellipsis;
    return result;
}

} // namespace kitloom::platform
