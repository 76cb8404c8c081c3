#include "gui/widgets/hover_button_widget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace kitloom::widgets {

namespace {

// A one-pixel frame: top and left in the first colour, bottom and right in the second.
void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
    const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    painter.fillRect(x, y, w - 1, 1, topLeft);
    painter.fillRect(x, y, 1, h - 1, topLeft);
    painter.fillRect(x + w - 1, y, 1, h, bottomRight);
    painter.fillRect(x, y + h - 1, w, 1, bottomRight);
}

// Icon resource `id`, each file read once: QIcon takes the "@2x" picture beside it too. A
// file that cannot be read gives QIcon no picture, and the icon is null then.
QIcon LoadIcon(int id) {
    const QIcon icon(QStringLiteral(":/icons/%1.png").arg(id & 0xFFFF));
    return icon.availableSizes().isEmpty() ? QIcon() : icon;
}

// The size of the icon's own file: the smallest of its pictures, an "@2x" one being twice
// as large.
QSize FileSize(const QIcon& icon) {
    QSize size;
    for (const QSize picture : icon.availableSizes())
        if (!size.isValid() || picture.width() < size.width()) size = picture;
    return size;
}

} // namespace

HoverButton::HoverButton(QWidget* parent)
    : QAbstractButton(parent), faceColour(palette().color(QPalette::Button)),
      captionColour(palette().color(QPalette::ButtonText)) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void HoverButton::SetIcon(int activeIconId, int restingIconId) {
    const QIcon active = LoadIcon(activeIconId);
    SetIcons(active, restingIconId != 0 ? LoadIcon(restingIconId) : QIcon(), FileSize(active));
}

void HoverButton::SetIcon(const QPixmap& active, const QPixmap& resting) {
    SetIcons(active.isNull() ? QIcon() : QIcon(active), resting.isNull() ? QIcon() : QIcon(resting),
             active.deviceIndependentSize().toSize());
}

void HoverButton::SetIcons(const QIcon& active, const QIcon& resting, QSize size) {
    activeIcon = active;
    restingIcon = resting.isNull() ? active : resting;
    // Sizes are kept in 8 bits; the program's icons are 16 by 16.
    iconWidth = static_cast<std::uint8_t>(active.isNull() ? 0 : size.width());
    iconHeight = static_cast<std::uint8_t>(active.isNull() ? 0 : size.height());
    update();
}

QSize HoverButton::sizeHint() const {
    return QSize(iconWidth + 6, iconHeight + 6);
}

void HoverButton::TryStartHover(bool leftButtonDown) {
    // A press that started elsewhere, or a drag, never turns the hover look on; nor does the
    // mouse passing over a window of an application that is not active.
    if (hovering || leftButtonDown || QApplication::activeWindow() == nullptr) return;
    hovering = true;
    update();
}

void HoverButton::StopHover() {
    if (!hovering) return;
    hovering = false;
    update();
}

void HoverButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    TryStartHover((QApplication::mouseButtons() & Qt::LeftButton) != 0);
}

void HoverButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    StopHover();
}

void HoverButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    const bool inside = rect().contains(event->position().toPoint());
    // While the button holds the mouse after a press, leaving it ends the hover look at once.
    if (!inside) {
        StopHover();
        return;
    }
    TryStartHover((event->buttons() & Qt::LeftButton) != 0);
}

void HoverButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double-click is a click too.
    mousePressEvent(event);
}

void HoverButton::keyPressEvent(QKeyEvent* event) {
    // Enter belongs to the focused button, not to the dialog's default one.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void HoverButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    StopHover();
}

void HoverButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect whole = rect();
    const bool pressed = isDown();
    painter.fillRect(whole, faceColour);

    const QColor shadow = palette().color(QPalette::Dark);
    const QColor highlight = palette().color(QPalette::Light);
    if (pressed)
        Draw3dRect(painter, whole, shadow, highlight);
    else if (hovering)
        Draw3dRect(painter, whole, highlight, shadow);

    QRect captionBox = whole;
    const QString caption = text();
    if (!activeIcon.isNull()) {
        int left = whole.left();
        int top = whole.top();
        const int right = whole.left() + whole.width();
        const int bottom = whole.top() + whole.height();
        if (caption.isEmpty()) {
            left += (right - iconWidth - left) / 2;
        } else {
            left += 3;
            captionBox.setLeft(captionBox.left() + iconWidth + 3);
        }
        top += (bottom - iconHeight - top) / 2;
        if (pressed) {
            ++left;
            ++top;
        }
        // As many pixels as the screen has for the icon's size, so it stays sharp when scaled.
        const QPixmap icon =
            (hovering || pressed ? activeIcon : restingIcon).pixmap(QSize(iconWidth, iconHeight), devicePixelRatioF());
        if (isEnabled()) {
            painter.drawPixmap(left, top, icon);
        } else {
            QStyleOption option;
            option.initFrom(this);
            painter.drawPixmap(left, top, style()->generatedIconPixmap(QIcon::Disabled, icon, &option));
        }
    }

    if (!caption.isEmpty()) {
        if (pressed) captionBox.translate(1, 1);
        painter.setPen(isEnabled() ? captionColour : palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(captionBox, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextSingleLine, caption);
    }

    // Inside the hover and press frames, over the icon's edge if the button is that small.
    if (focusCue.Shown()) DrawFocusFrame(painter, whole.adjusted(1, 1, -1, -1), captionColour);
}

} // namespace kitloom::widgets
