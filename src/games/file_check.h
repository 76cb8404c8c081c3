#pragma once
// The checks a chosen disc image or custom TEX file undergoes before it is taken into use.
// Shared by the main window and the command-line tool, which show what a check says and
// ask its question (messages::Conclude). The file is never written, but an interrupted
// change to an image is rolled back first. Paths are UTF-8 text.
#include <cstdint>
#include <string>

#include "messages/chosen_file.h"

namespace kitloom::games {

enum class FileKind { Image, Tex };

// Accepted, Refused, Declined or FileError: the result every check of a chosen file comes to.
using messages::CheckAnswer;
using messages::CheckResult;

// Looks the image up, tests its attributes, its size against expectedImageSize and its
// first 16 bytes against the raw sector signature; a mismatch lets the image through only
// on the user's Yes to the check's question. The whole size is compared: an image 4 GiB
// larger than expected is not the expected size. Once the image is accepted the caller's
// expected size becomes the pass's size (the image's), and after Declined the caller clears
// its own image selection.
CheckAnswer CheckImageFile(const std::string& path, std::uint64_t expectedImageSize);

// The TEX source check with the main window's own texts: looks the file up, tests its
// attributes (read-only allowed) and the TEX header rule; a header breaking the rule asks
// whether to go on.
CheckAnswer CheckCustomTexFile(const std::string& path);

} // namespace kitloom::games
