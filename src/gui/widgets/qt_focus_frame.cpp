/*
 * Tracks whether a control's focus came from the keyboard and paints the dotted frame it then
 * shows. FocusCue filters the control's focus events and repaints it on each change; the control's
 * paint code checks Shown, then calls DrawFocusFrame.
 */
#include "gui/widgets/qt_focus_frame.h"

#include <QColor>
#include <QFocusEvent>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace kitloom::widgets {

FocusCue::FocusCue(QWidget& control) : control(control) {
    control.installEventFilter(this);
}

bool FocusCue::Shown() const {
    return fromKeyboard && control.hasFocus();
}

bool FocusCue::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            fromKeyboard = false;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            fromKeyboard = true;
    }
    // Shown reads hasFocus, so both gaining and losing focus need a repaint to show or hide the
    // frame.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) control.update();
    return QObject::eventFilter(watched, event);
}

void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
    // Stepping by 2 sets alternate pixels: left 0 and right 5 fill x = 0, 2 and 4.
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
