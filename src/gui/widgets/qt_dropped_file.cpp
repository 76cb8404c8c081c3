#include "gui/widgets/qt_dropped_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kitloom::widgets {

namespace {

std::optional<QString> OneLocalPath(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
    return urls.front().toLocalFile();
}

} // namespace

std::optional<std::string> DroppedFile(const QMimeData* data) {
    const auto path = OneLocalPath(data);
    // Regular files only: a folder, and a pipe or device whose reading could block, are not.
    if (!path || !QFileInfo(*path).isFile()) return std::nullopt;
    // Qt writes paths with '/'; the windows show and pass on the system's own form
    // (C:\Users\ann\TEX_08.BIN on Windows), as a path chosen in a file dialog is.
    return QDir::toNativeSeparators(*path).toStdString();
}

std::optional<std::string> DroppedFolder(const QMimeData* data) {
    const auto path = OneLocalPath(data);
    if (!path || !QFileInfo(*path).isDir()) return std::nullopt;
    return QDir::toNativeSeparators(*path).toStdString();
}

} // namespace kitloom::widgets
