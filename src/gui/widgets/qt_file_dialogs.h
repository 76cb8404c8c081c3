#pragma once
// File dialogs for the windows: QFileDialog with the request's title, filter and options.
#include <string>
#include <string_view>

#include "messages/file_dialogs.h"

namespace kitloom::widgets {

// "Desc|*.a; *.b|All files (*.*)|*.*|" becomes "Desc (*.a *.b);;All files (*.*) (*.*)", the
// form QFileDialog takes. A description without a pattern is dropped.
std::string ToQtFilter(std::string_view pipeFilter);

class QtFileDialogs : public messages::FileDialogs {
public:
    std::optional<std::string> OpenFile(const messages::FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const messages::FileDialogRequest& request) override;
    std::optional<std::string> ChooseFolder(const messages::FileDialogRequest& request) override;
};

} // namespace kitloom::widgets
