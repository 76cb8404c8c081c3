/*
 * Builds the help dialog from its JSON layout, fills its list with one string-table text, and
 * beeps as it opens.
 */
#include "gui/widgets/info_dialog.h"

#include <QApplication>
#include <QListWidget>

#include "gui/widgets/help_text.h"
#include "gui/widgets/qt_string_table.h"

namespace kitloom::widgets {

InfoDialog::InfoDialog(messages::StringId text, QWidget* parent) : QDialog(parent) {
    form.Build(*this, QStringLiteral(":/layouts/info_dialog.json"));
    lines = form.Get<QListWidget>(layouts::InfoDialogControl::Lines);
    ShowText(widgets::LoadString(text));
    QApplication::beep();
}

void InfoDialog::ShowText(const QString& text) {
    // Cleared first, so a second call replaces the lines instead of appending to them.
    lines->clear();
    for (const std::string& line : SplitHelpText(text.toStdString())) lines->addItem(QString::fromStdString(line));
}

} // namespace kitloom::widgets
