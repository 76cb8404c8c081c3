#include "messages/chosen_file.h"

#include <algorithm>

namespace kitloom::messages {

Result<platform::FileStatus> LookUpChosenFile(const std::string& path, std::span<const std::uint8_t> allowed,
                                              const LookUpTexts& texts) {
    const auto status = platform::GetFileStatus(platform::PathFromUtf8(path));
    if (!status) return Error(texts.notFound, {path}, Icon::Error);
    if (std::find(allowed.begin(), allowed.end(), status->attributes) == allowed.end())
        return Error(texts.notAllowed, {path}, Icon::Error);
    return *status;
}

Result<std::size_t> ReadChosenFileStart(const std::string& path, std::span<std::uint8_t> out) {
    const auto got = platform::ReadFileStart(platform::PathFromUtf8(path), out);
    if (!got) return Error(StringId::FileUnreadable, {path}, Icon::Error);
    return *got;
}

} // namespace kitloom::messages
