#include "widgets/qt_focus_frame.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace kitloom::widgets {

void FocusCue::FocusIn(Qt::FocusReason reason) {
    if (reason == Qt::MouseFocusReason)
        fromKeyboard = false;
    else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        fromKeyboard = true;
}

bool FocusCue::Shown(const QWidget& control) const {
    return fromKeyboard && control.hasFocus();
}

void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
    for (int x = rect.left(); x <= rect.right(); x += 2) {
        painter.fillRect(x, rect.top(), 1, 1, colour);
        painter.fillRect(x, rect.bottom(), 1, 1, colour);
    }
    for (int y = rect.top(); y <= rect.bottom(); y += 2) {
        painter.fillRect(rect.left(), y, 1, 1, colour);
        painter.fillRect(rect.right(), y, 1, 1, colour);
    }
}

} // namespace kitloom::widgets
