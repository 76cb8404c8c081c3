#include "gui/widgets/qt_file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <vector>

#include "gui/widgets/qt_dialog_owner.h"

namespace kitloom::widgets {

namespace {

std::vector<std::string_view> SplitAtBars(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t bar = text.find('|', at);
        const std::size_t end = bar == std::string_view::npos ? text.size() : bar;
        fields.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// Both dialogs as the request asks. A stored description already names its pattern
// ("File BIN CDRWin (*.bin)"), so the list of file types shows the description alone,
// as the platform's dialog does; the pattern Qt filters by is still in the filter.
std::optional<std::string> Ask(const messages::FileDialogRequest& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(DialogOwner(), QString::fromStdString(request.title), QString(),
                       QString::fromStdString(ToQtFilter(request.filter)));
    dialog.setAcceptMode(mode);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (mode == QFileDialog::AcceptOpen) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
    } else {
        // A new file's name must be accepted; the composer creates it.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    }
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.proposedName.empty()) dialog.selectFile(QString::fromStdString(request.proposedName));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty()) return std::nullopt;
    // Qt answers with '/'; the windows show the path as the system writes it.
    return QDir::toNativeSeparators(files.front()).toStdString();
}

} // namespace

std::string ToQtFilter(std::string_view pipeFilter) {
    const auto fields = SplitAtBars(pipeFilter);
    std::string result;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        // Patterns are separated by ';' in the stored lists, by spaces in Qt's.
        std::string patterns;
        std::size_t at = 0;
        const std::string_view list = fields[i + 1];
        while (at <= list.size()) {
            const std::size_t semicolon = std::min(list.find(';', at), list.size());
            const std::string pattern = Trim(list.substr(at, semicolon - at));
            if (!pattern.empty()) {
                if (!patterns.empty()) patterns += ' ';
                patterns += pattern;
            }
            at = semicolon + 1;
        }
        if (patterns.empty()) continue;
        if (!result.empty()) result += ";;";
        result += std::string(fields[i]) + " (" + patterns + ")";
    }
    return result;
}

std::optional<std::string> QtFileDialogs::OpenFile(const messages::FileDialogRequest& request) {
    return Ask(request, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileDialogs::SaveFile(const messages::FileDialogRequest& request) {
    return Ask(request, QFileDialog::AcceptSave);
}

std::optional<std::string> QtFileDialogs::ChooseFolder(const messages::FileDialogRequest& request) {
    QFileDialog dialog(DialogOwner(), QString::fromStdString(request.title));
    // A folder that is not there yet may be typed: export makes it.
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList folders = dialog.selectedFiles();
    if (folders.isEmpty() || folders.front().isEmpty()) return std::nullopt;
    return QDir::toNativeSeparators(folders.front()).toStdString();
}

} // namespace kitloom::widgets
