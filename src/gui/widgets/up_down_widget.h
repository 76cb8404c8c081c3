#pragma once
// A small pair of arrows that reports each requested step before anything moves. As with
// the platform's default up-down range (100 down to 0), the up arrow asks for -1 and the
// down arrow for +1. The owner decides what a step means:
//
//     connect(spinner, &UpDownWidget::StepRequested, this, [this](int step) { StepPart(0, 1, step); });
//
// It takes the focus from the keyboard only (Tab), shows a focus frame then, and steps
// with the Up and Down keys. A held key steps again with each of its repeats, a held
// mouse button after the style's pause and at its rate, while the pointer stays on the
// arrow pressed.
//
// A layout's "updown" kind makes one of these unless the window gives DialogForm its own
// factory for that kind.
#include <QTimer>
#include <QWidget>

#include "gui/widgets/qt_focus_frame.h"

namespace kitloom::widgets {

class UpDownWidget : public QWidget {
    Q_OBJECT
public:
    explicit UpDownWidget(QWidget* parent = nullptr);

    // Asks for one step as a click on an arrow would (-1 up, +1 down).
    void RequestStep(int step);

Q_SIGNALS:
    void StepRequested(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int HalfAt(const QPointF& position) const; // -1 upper arrow, +1 lower arrow
    void StopRepeating();

    int pressedHalf = 0; // -1 upper arrow, +1 lower arrow, 0 none
    bool pointerOnPressedHalf = false;
    QTimer repeat;
    FocusCue focusCue{*this};
};

} // namespace kitloom::widgets
