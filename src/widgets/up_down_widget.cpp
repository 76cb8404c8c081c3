#include "widgets/up_down_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace kitloom::widgets {

UpDownWidget::UpDownWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
}

void UpDownWidget::RequestStep(int step) {
    if (!isEnabled() || step == 0) return;
    Q_EMIT StepRequested(step < 0 ? -1 : 1);
}

void UpDownWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressedHalf = event->position().y() < height() / 2.0 ? -1 : 1;
    update();
    RequestStep(pressedHalf);
}

void UpDownWidget::mouseReleaseEvent(QMouseEvent*) {
    pressedHalf = 0;
    update();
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
    const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        const QRect box = halves[i];
        const bool down = pressedHalf == (i == 0 ? -1 : 1);
        painter.fillRect(box, colours.color(QPalette::Button));
        const QColor topLeft = colours.color(down ? QPalette::Dark : QPalette::Light);
        const QColor bottomRight = colours.color(down ? QPalette::Light : QPalette::Dark);
        painter.fillRect(box.left(), box.top(), box.width(), 1, topLeft);
        painter.fillRect(box.left(), box.top(), 1, box.height(), topLeft);
        painter.fillRect(box.left(), box.bottom(), box.width(), 1, bottomRight);
        painter.fillRect(box.right(), box.top(), 1, box.height(), bottomRight);

        const int cx = box.center().x();
        const int cy = box.center().y();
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
}

} // namespace kitloom::widgets
