#pragma once
// File dialogs for the windows: QFileDialog with the request's title, filter and options.
#include <string>
#include <string_view>

#include "platform/file_dialogs.h"

namespace kitloom::widgets {

// "Desc|*.a; *.b|All files (*.*)|*.*|" becomes "Desc (*.a *.b);;All files (*.*) (*.*)", the
// form QFileDialog takes. A description without a pattern is dropped.
std::string ToQtFilter(std::string_view pipeFilter);

class QtFileDialogs : public platform::FileDialogs {
public:
    std::optional<std::string> OpenFile(const platform::FileDialogRequest& request) override;
    std::optional<std::string> SaveFile(const platform::FileDialogRequest& request) override;
};

} // namespace kitloom::widgets
