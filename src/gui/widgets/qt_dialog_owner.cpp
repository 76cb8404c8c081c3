/*
 * Asks Qt for the active modal widget and falls back to the active window when none is open.
 */
#include "gui/widgets/qt_dialog_owner.h"

#include <QApplication>

namespace kitloom::widgets {

QWidget* DialogOwner() {
    QWidget* owner = QApplication::activeModalWidget();
    return owner != nullptr ? owner : QApplication::activeWindow();
}

} // namespace kitloom::widgets
