#pragma once
// Paths in one-line labels. CompactPath shortens a path to a number of characters, but in
// the label's font that text can still be wider than the label, which would clip the end
// of the file name. FitPathToWidth shortens it further by its measured width: the folder
// gives way to "..." first, then goes altogether, and a file name that does not fit even
// alone loses its middle, so that its start and its extension stay in view.
//
//     widgets::ShowPath(*imageLabel, imagePath, 44);   // the full path goes in the tip
#include <QString>
#include <cstddef>
#include <string_view>

class QFontMetrics;
class QLabel;

namespace kitloom::widgets {

// `text` shortened until it is at most `width` pixels wide in `metrics` and has at most
// `maxCharacters` characters (code points); unchanged when it fits. Characters are never
// split, surrogate pairs included.
QString FitPathToWidth(const QString& text, const QFontMetrics& metrics, int width, qsizetype maxCharacters);

// Shows CompactPath(path, limit) fitted to the label's width. Where CompactPath would cut
// the file name at its end, the label shows the name with its middle elided instead.
void ShowPath(QLabel& label, std::string_view path, std::size_t limit);

// ShowPath, or `placeholder` as it is when no path is chosen (an empty path).
void ShowPathOr(QLabel& label, std::string_view path, std::size_t limit, const QString& placeholder);

} // namespace kitloom::widgets
