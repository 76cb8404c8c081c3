#include "gui/widgets/help_text.h"

namespace kitloom::widgets {

std::vector<std::string> SplitHelpText(std::string_view text) {
    // The working buffer ends at the first zero byte, as a C string would.
    text = text.substr(0, text.find('\0'));
    if (text.size() > HelpTextBufferSize - 1) text = text.substr(0, HelpTextBufferSize - 1);

    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of('#', at);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find('#', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return lines;
}

} // namespace kitloom::widgets
