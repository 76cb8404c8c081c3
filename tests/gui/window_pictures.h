#pragma once
// Pictures of the windows for a reader to look at, in the test's working folder. A window
// on a screen scaled by 2 is saved as "<name>_scale2.png", so both runs keep theirs.
#include <QString>
#include <QWidget>

namespace kitloom::testing {

inline bool SavePicture(QWidget& widget, const QString& name) {
    const QString suffix = widget.devicePixelRatioF() > 1.0 ? QStringLiteral("_scale2") : QString();
    return widget.grab().save(name + suffix + QStringLiteral(".png"));
}

} // namespace kitloom::testing
