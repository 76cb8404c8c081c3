#pragma once
// The steps every check of a file the user chose begins with: look it up, test its
// attribute byte, read its first bytes. Each failure is told to the user where it happens.
// Paths are UTF-8 text, as the windows and the command line hold them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/file.h"
#include "messages/prompts.h"
#include "messages/string_table.h"

namespace kitloom::messages {

enum class CheckResult {
    Accepted,
    Refused,   // not found or attributes not allowed; a message with OK was shown
    Declined,  // the file looked wrong and the user answered No
    FileError, // found but could not be opened or read; an error naming the file was shown
};

// What a check says when the file is missing, and when its attributes are not allowed.
// A "%s" in either text stands for the file's path.
struct LookUpTexts {
    StringId notFound;
    StringId notAllowed;
};

// The file's status when it exists and its attribute byte is one of `allowed`; otherwise
// nothing, after an error message with OK.
std::optional<platform::FileStatus> LookUpChosenFile(const std::string& path, std::span<const std::uint8_t> allowed,
                                           const LookUpTexts& texts, Prompts& prompts);

// Reads up to out.size() bytes from the start of the file; a short file is no error.
// Nothing when the file could not be opened or read, after an error naming the file.
std::optional<std::size_t> ReadChosenFileStart(const std::string& path, std::span<std::uint8_t> out,
                                               Prompts& prompts);

} // namespace kitloom::messages
