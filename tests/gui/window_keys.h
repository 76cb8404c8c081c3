#pragma once
// Keyboard helpers for window tests: which buttons a key ran, and a guard that closes
// every modal dialog a button opens, so that a test can press a key on any button.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

namespace kitloom::testing {

// Watches the clicks of every button of a window (push, hover and check buttons).
class ClickLog {
public:
    explicit ClickLog(const QWidget& window) {
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
            spies.emplace_back(button, std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    }

    QList<QWidget*> Clicked() const {
        QList<QWidget*> clicked;
        for (const auto& [button, spy] : spies)
            for (qsizetype i = 0; i < spy->count(); ++i) clicked << button;
        return clicked;
    }

private:
    std::vector<std::pair<QAbstractButton*, std::unique_ptr<QSignalSpy>>> spies;
};

// While it lives, any modal dialog other than `keep` is cancelled as soon as it shows.
class ModalCloser {
public:
    explicit ModalCloser(const QWidget* keep) {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [keep] {
            auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (modal != nullptr && modal != keep) modal->reject();
        });
        timer.start();
    }

private:
    QTimer timer;
};

// Gives `control` the keyboard focus as Tab would, in its active window.
inline bool FocusByKeyboard(QWidget* control) {
    QWidget* window = control->window();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window)) return false;
    control->setFocus(Qt::TabFocusReason);
    return QApplication::focusWidget() == control;
}

} // namespace kitloom::testing
