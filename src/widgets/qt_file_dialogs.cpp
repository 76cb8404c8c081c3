#include "widgets/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <vector>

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

QWidget* Owner() {
    QWidget* owner = QApplication::activeModalWidget();
    return owner != nullptr ? owner : QApplication::activeWindow();
}

QString Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.front();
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

std::optional<std::string> QtFileDialogs::OpenFile(const platform::FileDialogRequest& request) {
    QFileDialog dialog(Owner(), QString::fromStdString(request.title), QString(),
                       QString::fromStdString(ToQtFilter(request.filter)));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.proposedName.empty()) dialog.selectFile(QString::fromStdString(request.proposedName));
    const QString chosen = Run(dialog);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

std::optional<std::string> QtFileDialogs::SaveFile(const platform::FileDialogRequest& request) {
    QFileDialog dialog(Owner(), QString::fromStdString(request.title), QString(),
                       QString::fromStdString(ToQtFilter(request.filter)));
    // A new file's name must be accepted; the composer creates it.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.proposedName.empty()) dialog.selectFile(QString::fromStdString(request.proposedName));
    const QString chosen = Run(dialog);
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.toStdString();
}

} // namespace kitloom::widgets
