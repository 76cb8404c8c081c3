#pragma once
// File-open, file-save and folder dialogs behind an interface, so that windows can be driven
// by scripted answers in tests.
#include <optional>
#include <string>

namespace kitloom::messages {

struct FileDialogRequest {
    std::string title;
    // Pairs of description and pattern list, each field ended by '|':
    // "Tex BIN File (*.bin)|*.bin|All files (*.*)|*.*|".
    std::string filter;
    std::string defaultExtension; // added to a typed name without one; empty for none
    std::string proposedName;     // preset file name; empty for none
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // The chosen full path, or nothing when the user cancelled. The file must exist.
    virtual std::optional<std::string> OpenFile(const FileDialogRequest& request) = 0;
    // The chosen full path, or nothing when the user cancelled. The file need not exist.
    virtual std::optional<std::string> SaveFile(const FileDialogRequest& request) = 0;
    // The chosen folder's full path, or nothing when the user cancelled. Only the title of the
    // request is used.
    virtual std::optional<std::string> ChooseFolder(const FileDialogRequest& request) = 0;
};

} // namespace kitloom::messages
