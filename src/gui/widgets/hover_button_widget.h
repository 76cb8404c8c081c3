#pragma once
// A flat icon button: at rest only its icon on the button face, a raised one-pixel frame
// while the mouse is over it, a sunken frame with the icon one pixel right and down while
// pressed, and the disabled look when disabled. While it has the focus from the keyboard
// it shows a dotted focus frame (not after a mouse click; see qt_focus_frame.h). A
// double-click counts as two clicks. Enter and Space click it, as they click a push button. Layouts create it for the kind "hover"; give it its
// icon right after:
//
//     auto* button = form.Get<HoverButton>(layouts::MainWindowControl::ImageButton);
//     button->SetIcon(151, 0);   // icon resource 151 in every state
#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <cstdint>

#include "gui/widgets/qt_focus_frame.h"

namespace kitloom::widgets {

class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverButton(QWidget* parent = nullptr);

    // Icons by resource number (":/icons/<n>.png"); restingIconId 0 means the first icon
    // serves in every state. An icon that cannot be loaded leaves the button without it.
    // On a scaled screen the icon is drawn from its "@2x" picture where there is one.
    void SetIcon(int activeIconId, int restingIconId);
    void SetIcon(const QPixmap& active, const QPixmap& resting = {});

    bool IsHovering() const { return hovering; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TryStartHover(bool leftButtonDown);
    void StopHover();

    bool hovering = false;
    FocusCue focusCue{*this};
    void SetIcons(const QIcon& active, const QIcon& resting, QSize size);

    QIcon activeIcon;
    QIcon restingIcon;
    std::uint8_t iconWidth = 0;
    std::uint8_t iconHeight = 0;
    // Read once: a later change of the palette keeps the button's face and caption colours.
    QColor faceColour;
    QColor captionColour;
};

} // namespace kitloom::widgets
