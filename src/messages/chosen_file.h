#pragma once
// The steps every check of a file the user chose begins with: look it up, test its
// attribute byte, read its first bytes; and what a check comes to. A check answers with
// values: the shell shows what it said and asks its question (messages/check_conclusion.h).
// Paths are UTF-8 text, as the windows and the command line hold them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "messages/error.h"
#include "messages/string_table.h"
#include "platform/file.h"

namespace kitloom::messages {

enum class CheckResult {
    Accepted,
    Refused,   // not found or attributes not allowed; a message with OK was shown
    Declined,  // the file looked wrong and the user answered No
    FileError, // found but could not be opened or read; an error naming the file was shown
};

// A file a check lets through: at once, or only if the user answers Yes to `question`.
struct CheckPass {
    std::uint64_t size = 0;          // the file's size when it was looked up
    std::optional<Message> question; // the file looks wrong: go on only on Yes
    std::vector<Message> notices;    // what the check had to say on the way, shown first
};

// A file a check refuses: Refused or FileError, and what the user is told, in order.
struct CheckFailure {
    CheckResult result = CheckResult::Refused;
    Error error;
};

using CheckAnswer = Result<CheckPass, CheckFailure>;

// What a check says when the file is missing, and when its attributes are not allowed.
// A "%s" in either text stands for the file's path.
struct LookUpTexts {
    StringId notFound;
    StringId notAllowed;
};

// The file's status when it exists and its attribute byte is one of `allowed`; otherwise
// the error (with the Error icon) that refuses it.
Result<platform::FileStatus> LookUpChosenFile(const std::string& path, std::span<const std::uint8_t> allowed,
                                              const LookUpTexts& texts);

// Reads up to out.size() bytes from the start of the file; a short file is no error.
// The error names the file when it could not be opened or read.
Result<std::size_t> ReadChosenFileStart(const std::string& path, std::span<std::uint8_t> out);

} // namespace kitloom::messages
