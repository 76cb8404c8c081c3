#pragma once
// The help dialog. Both windows open it modally with their help text:
//
//     InfoDialog info(messages::StringId::MainHelp);   // or ComposerHelp
//     info.exec();
//
// It lists the text line by line (lines joined by '#' in the string table, split by
// SplitHelpText) and sounds the information beep when it opens.
#include <QDialog>
#include <QString>

#include "layouts/info_dialog_control.h"
#include "messages/string_table.h"
#include "gui/widgets/qt_dialog_layout.h"

class QListWidget;

namespace kitloom::widgets {

class InfoDialog : public QDialog {
    Q_OBJECT
public:
    // Shows the help text `text` of the string table.
    explicit InfoDialog(messages::StringId text, QWidget* parent = nullptr);

    // Fills the list from `text` instead of the string table; every call starts afresh.
    void ShowText(const QString& text);

    QListWidget* Lines() const { return lines; }
    QWidget* Control(layouts::InfoDialogControl id) const { return form.Get<QWidget>(id); }

private:
    DialogForm form;
    QListWidget* lines = nullptr;
};

} // namespace kitloom::widgets
