#pragma once
// The checks a chosen disc image or custom TEX file undergoes before it is taken into use.
// Shared by the main window and the command-line tool. The file is never written.
// Paths are UTF-8 text.
#include <cstdint>
#include <string>

#include "messages/chosen_file.h"
#include "messages/prompts.h"

namespace kitloom::games {

enum class FileKind { Image, Tex };

// Accepted, Refused, Declined or FileError: the result every check of a chosen file gives.
using messages::CheckResult;

// Looks the image up, tests its attributes, its size against expectedImageSize and its
// first 16 bytes against the raw sector signature; a mismatch asks whether to go on.
// The whole size is compared: an image 4 GiB larger than expected is not the expected size.
// On acceptance expectedImageSize becomes the image's size. The caller clears its own image
// selection after Declined.
CheckResult CheckImageFile(const std::string& path, std::uint64_t& expectedImageSize, messages::Prompts& prompts);

// The TEX source check with the main window's own texts: looks the file up, tests its
// attributes (read-only allowed) and the TEX header rule; a header breaking the rule asks
// whether to go on.
CheckResult CheckCustomTexFile(const std::string& path, messages::Prompts& prompts);

} // namespace kitloom::games
