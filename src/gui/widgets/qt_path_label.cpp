#include "gui/widgets/qt_path_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <string>

#include "messages/compact_path.h"

namespace kitloom::widgets {

namespace {

const QString Ellipsis = QStringLiteral("...");

// True when a cut at `at` would part the two halves of a surrogate pair.
bool SplitsPair(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

// The name with its middle given to "...": the longest such text that fits, half of what
// is kept from the start and half from the end. Last of all, "..." itself gives way.
template <class Fits> QString ElideMiddle(const QString& name, const Fits& fits) {
    for (qsizetype keep = name.size() - 1; keep > 0; --keep) {
        const qsizetype right = keep / 2;
        const qsizetype left = keep - right;
        if (SplitsPair(name, left) || SplitsPair(name, name.size() - right)) continue;
        const QString candidate = name.left(left) + Ellipsis + name.right(right);
        if (fits(candidate)) return candidate;
    }
    for (qsizetype dots = Ellipsis.size(); dots > 0; --dots)
        if (fits(Ellipsis.left(dots))) return Ellipsis.left(dots);
    return {};
}

QString FileName(const QString& path) {
    return path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}

} // namespace

QString FitPathToWidth(const QString& text, const QFontMetrics& metrics, int width, qsizetype maxCharacters) {
    const auto fits = [&](const QString& candidate) {
        return metrics.horizontalAdvance(candidate) <= width && candidate.toUcs4().size() <= maxCharacters;
    };
    if (fits(text)) return text;

    const QString name = FileName(text);
    const qsizetype separator = text.size() - name.size() - 1;
    if (separator >= 0) {
        // What CompactPath kept of the folder gives way from its end, a character at a time.
        QString folder = text.left(separator);
        if (folder.endsWith(Ellipsis)) folder.chop(Ellipsis.size());
        const QString tail = text.mid(separator);
        for (qsizetype keep = folder.size(); keep >= 0; --keep) {
            if (SplitsPair(folder, keep)) continue;
            const QString candidate = folder.left(keep) + Ellipsis + tail;
            if (fits(candidate)) return candidate;
        }
        if (fits(name)) return name;
    }
    return ElideMiddle(name, fits);
}

void ShowPath(QLabel& label, std::string_view path, std::size_t limit) {
    QString text = QString::fromStdString(messages::CompactPath(path, limit));
    // CompactPath keeps the start of a name too long for the limit, losing its extension;
    // the label starts from the whole name instead and elides its middle if it must.
    const QString name = FileName(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
    if (!text.endsWith(name)) text = name;
    const int room = label.contentsRect().width() - 2 * label.margin();
    const qsizetype maxCharacters = limit > 0 ? static_cast<qsizetype>(limit - 1) : 0;
    label.setText(FitPathToWidth(text, label.fontMetrics(), room, maxCharacters));
}

void ShowPathOr(QLabel& label, std::string_view path, std::size_t limit, const QString& placeholder) {
    if (path.empty())
        label.setText(placeholder);
    else
        ShowPath(label, path, limit);
}

} // namespace kitloom::widgets
