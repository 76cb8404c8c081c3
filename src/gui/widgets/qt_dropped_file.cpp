#include "gui/widgets/qt_dropped_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kitloom::widgets {

std::optional<std::string> DroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    const QString path = urls.front().toLocalFile();
    // Regular files only: a folder, and a pipe or device whose reading could block, are not.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    // Qt writes paths with '/'; the windows show and pass on the system's own form
    // (C:\Users\ann\TEX_08.BIN on Windows), as a path chosen in a file dialog is.
    return QDir::toNativeSeparators(path).toStdString();
}

} // namespace kitloom::widgets
