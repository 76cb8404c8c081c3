#pragma once
// The window a message box or file dialog opens over: the modal dialog in front (a progress
// dialog, the composer) or else the active window. Null when the application has neither,
// and the dialog then stands alone.
class QWidget;

namespace kitloom::widgets {

QWidget* DialogOwner();

} // namespace kitloom::widgets
