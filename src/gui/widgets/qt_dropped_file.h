#pragma once
// Files dragged onto a window. Both windows take a dropped file as if it had been chosen
// in their file dialog, and only a single file: several files, a folder, a web address
// or a drag without files is not theirs to take.
#include <optional>
#include <string>

class QMimeData;

namespace kitloom::widgets {

// The full path (UTF-8, with the system's own separators) of the one local file `data`
// carries, or nothing.
std::optional<std::string> DroppedFile(const QMimeData* data);

// The same for the one local folder `data` carries (a set of shirts to apply), or nothing.
std::optional<std::string> DroppedFolder(const QMimeData* data);

} // namespace kitloom::widgets
