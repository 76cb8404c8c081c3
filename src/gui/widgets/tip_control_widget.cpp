/*
 * Keeps one tip text per registered control and shows it from an event filter installed on that
 * control, so a registered control never shows its own tooltip instead.
 */
#include "gui/widgets/tip_control_widget.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include "gui/widgets/qt_string_table.h"

namespace kitloom::widgets {

void TipControl::AddTip(QWidget* control, const QString& text) {
    if (control == nullptr) return;
    const bool known = tips.contains(control);
    tips.insert(control, text);
    // A control already registered keeps its one filter and its destroyed connection; only its
    // text changes.
    if (known) return;
    control->installEventFilter(this);
    // Removing the entry when the control is destroyed keeps the hash from holding a key to a
    // deleted object.
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { tips.remove(gone); });
}

void TipControl::AddTip(QWidget* control, messages::StringId text) {
    AddTip(control, widgets::LoadString(text));
}

QString TipControl::TipFor(const QWidget* control) const {
    return tips.value(control);
}

bool TipControl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QObject::eventFilter(watched, event);
    const auto it = tips.constFind(watched);
    if (it == tips.constEnd()) return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Disabled controls take no mouse input, so they show no tip either.
    if (!widget->isEnabled() || it->isEmpty()) {
        QToolTip::hideText();
        // Returning true swallows the event, so a disabled or empty-tipped control shows no
        // tooltip of its own either.
        return true;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), *it, widget);
    return true;
}

} // namespace kitloom::widgets
