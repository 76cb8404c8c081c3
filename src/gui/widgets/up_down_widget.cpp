/*
 * Draws an upper and a lower arrow and turns clicks and the Up and Down keys into StepRequested
 * signals of -1 or +1, all through RequestStep, which drops them while the widget is disabled. A
 * left press steps at once and starts the repeat timer with the style's threshold; each timeout
 * then sets the style's repeat rate and steps again if the pointer is still on the pressed half.
 * Moving off that half pauses the steps without stopping the timer, and a release or disabling
 * ends them.
 */
#include "gui/widgets/up_down_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyle>

namespace kitloom::widgets {

UpDownWidget::UpDownWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    connect(&repeat, &QTimer::timeout, this, [this] {
        // The first timeout comes after the threshold set in mousePressEvent; from then on the
        // timer runs at the repeat rate.
        repeat.setInterval(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, this));
        if (pointerOnPressedHalf) RequestStep(pressedHalf);
    });
}

void UpDownWidget::RequestStep(int step) {
    // Any negative step becomes -1 and any positive one +1; zero, or a disabled widget, emits
    // nothing.
    if (!isEnabled() || step == 0) return;
    Q_EMIT StepRequested(step < 0 ? -1 : 1);
}

int UpDownWidget::HalfAt(const QPointF& position) const {
    // A point exactly on the middle counts as the lower arrow: at height 20, y = 10 gives +1.
    return position.y() < height() / 2.0 ? -1 : 1;
}

void UpDownWidget::StopRepeating() {
    repeat.stop();
    // With pressedHalf back at 0, mouse moves are ignored until the next press.
    pressedHalf = 0;
    pointerOnPressedHalf = false;
    update();
}

void UpDownWidget::mousePressEvent(QMouseEvent* event) {
    // Other buttons neither step nor start the repeat.
    if (event->button() != Qt::LeftButton) return;
    pressedHalf = HalfAt(event->position());
    pointerOnPressedHalf = true;
    update();
    repeat.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, this));
    // The press steps at once; the timer only adds the repeats after it.
    RequestStep(pressedHalf);
}

void UpDownWidget::mouseMoveEvent(QMouseEvent* event) {
    if (pressedHalf == 0) return;
    // Off the arrow the repeat pauses, and the arrow looks released, until the pointer is back.
    const bool on = rect().contains(event->position().toPoint()) && HalfAt(event->position()) == pressedHalf;
    if (on == pointerOnPressedHalf) return;
    pointerOnPressedHalf = on;
    update();
}

void UpDownWidget::mouseReleaseEvent(QMouseEvent*) {
    StopRepeating();
}

void UpDownWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Without this a press held while the widget is disabled would leave the timer running and an
    // arrow drawn pressed.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) StopRepeating();
}

void UpDownWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up)
        RequestStep(-1);
    else if (event->key() == Qt::Key_Down)
        RequestStep(1);
    else
        QWidget::keyPressEvent(event);
}

void UpDownWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    const int half = height() / 2;
    // The lower half takes the odd pixel: at height 21 the halves are 10 and 11 pixels tall.
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const QRect box = halves[i];
        const bool down = pointerOnPressedHalf && pressedHalf == (i == 0 ? -1 : 1);
        painter.fillRect(box, colours.color(QPalette::Button));
        // A pressed half swaps its light and dark edges so it looks sunken.
        const QColor topLeft = colours.color(down ? QPalette::Dark : QPalette::Light);
        const QColor bottomRight = colours.color(down ? QPalette::Light : QPalette::Dark);
        painter.fillRect(box.left(), box.top(), box.width(), 1, topLeft);
        painter.fillRect(box.left(), box.top(), 1, box.height(), topLeft);
        painter.fillRect(box.left(), box.bottom(), box.width(), 1, bottomRight);
        painter.fillRect(box.right(), box.top(), 1, box.height(), bottomRight);

        const int cx = box.center().x();
        const int cy = box.center().y();
        // The arrow's size is a quarter of the half's shorter side, at least 1: a 16 by 10 half
        // gives 10 / 4 = 2.
        const int size = std::max(1, std::min(box.width(), box.height()) / 4);
        QPolygon arrow;
        if (i == 0)
            arrow << QPoint(cx - size, cy + size / 2) << QPoint(cx + size, cy + size / 2) << QPoint(cx, cy - size / 2 - 1);
        else
            arrow << QPoint(cx - size, cy - size / 2) << QPoint(cx + size, cy - size / 2) << QPoint(cx, cy + size / 2 + 1);
        const QColor ink = colours.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        painter.setPen(ink);
        painter.setBrush(ink);
        painter.drawPolygon(arrow);
    }
    if (focusCue.Shown())
        DrawFocusFrame(painter, rect().adjusted(1, 1, -1, -1), colours.color(QPalette::ButtonText));
}

} // namespace kitloom::widgets
