#include "messages/chosen_file.h"

#include <algorithm>

namespace kitloom::messages {

std::optional<platform::FileStatus> LookUpChosenFile(const std::string& path, std::span<const std::uint8_t> allowed,
                                           const LookUpTexts& texts, Prompts& prompts) {
    const auto status = platform::GetFileStatus(platform::PathFromUtf8(path));
    if (!status) {
        prompts.Message(FormatString(texts.notFound, {path}), Icon::Error);
        return std::nullopt;
    }
    if (std::find(allowed.begin(), allowed.end(), status->attributes) == allowed.end()) {
        prompts.Message(FormatString(texts.notAllowed, {path}), Icon::Error);
        return std::nullopt;
    }
    return status;
}

std::optional<std::size_t> ReadChosenFileStart(const std::string& path, std::span<std::uint8_t> out,
                                               Prompts& prompts) {
    const auto got = platform::ReadFileStart(platform::PathFromUtf8(path), out);
    if (!got) prompts.Message(FormatString(StringId::FileUnreadable, {path}), Icon::Error);
    return got;
}

} // namespace kitloom::messages
