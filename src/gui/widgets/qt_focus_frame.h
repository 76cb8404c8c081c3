#pragma once
// The focus frame of the controls the program draws itself (hover buttons, up-down
// arrows). Keyboard users need to see where the focus is; a mouse user does not, so, as
// the platform does with its own buttons, a control shows the frame while it has the
// focus unless a mouse click gave it the focus. The control keeps a FocusCue, which
// follows its focus and repaints it, and draws the frame when the cue says so:
//
//     FocusCue focusCue{*this};   // a member
//     if (focusCue.Shown()) DrawFocusFrame(painter, rect().adjusted(1, 1, -1, -1), ink);
#include <QObject>

class QColor;
class QPainter;
class QRect;
class QWidget;

namespace kitloom::widgets {

class FocusCue : public QObject {
public:
    explicit FocusCue(QWidget& control);

    bool Shown() const;

protected:
    // A mouse click hides the frame; keyboard focus (Tab, a mnemonic, the program's own
    // choice, the first focus of a window) shows it; focus that only comes back with the
    // window keeps what it was.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& control;
    bool fromKeyboard = true;
};

// A dotted one-pixel rectangle along the inside of `rect`, every other pixel set.
void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour);

} // namespace kitloom::widgets
