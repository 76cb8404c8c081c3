#include "messages/compact_path.h"

#include <vector>

namespace kitloom::messages {

namespace {

constexpr std::string_view Ellipsis = "...";

// Where each character of a UTF-8 text starts. A byte that continues a character
// (10xxxxxx) never starts one, so a cut at any of these offsets keeps every character
// whole; stray continuation bytes just stay with the character before them.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (at == 0 || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
    return starts;
}

// The first `count` characters of `text`.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    const std::vector<std::size_t> starts = CharacterStarts(text);
    return count < starts.size() ? text.substr(0, starts[count]) : text;
}

std::size_t CharacterCount(std::string_view text) {
    return CharacterStarts(text).size();
}

} // namespace

std::string CompactPath(std::string_view path, std::size_t limit) {
    if (limit == 0) return {};
    const std::size_t room = limit - 1;
    if (CharacterCount(path) <= room) return std::string(path);

    // Both separators count, so Windows-style paths shown on any system compact alike.
    const std::size_t lastSeparator = path.find_last_of("/\\");
    const std::string_view tail = lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator);
    const std::size_t tailLength = CharacterCount(tail);
    if (lastSeparator != std::string_view::npos && tailLength + Ellipsis.size() <= room) {
        std::string result(FirstCharacters(path, room - tailLength - Ellipsis.size()));
        result += Ellipsis;
        result += tail;
        return result;
    }

    // Not even the file name fits: keep its beginning.
    const std::string_view name = lastSeparator == std::string_view::npos ? path : path.substr(lastSeparator + 1);
    if (room <= Ellipsis.size()) return std::string(Ellipsis.substr(0, room));
    std::string result(FirstCharacters(name, room - Ellipsis.size()));
    result += Ellipsis;
    return result;
}

} // namespace kitloom::messages
