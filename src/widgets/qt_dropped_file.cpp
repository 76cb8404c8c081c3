#include "widgets/qt_dropped_file.h"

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
    return path.toStdString();
}

} // namespace kitloom::widgets
