#include "widgets/qt_prompts.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/program_folder.h"

namespace kitloom::widgets {

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon ToQtIcon(Icon icon) {
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Answer QtPrompts::Show(std::string_view text, std::string_view caption, Icon icon, Buttons buttons) {
    const QString title = caption.empty() ? QString::fromStdString(platform::ApplicationTitle()) : FromUtf8(caption);
    QWidget* owner = QApplication::activeModalWidget();
    if (owner == nullptr) owner = QApplication::activeWindow();
    QMessageBox box(ToQtIcon(icon), title, FromUtf8(text),
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    const int pressed = box.exec();
    if (buttons == Buttons::Ok) return Answer::Ok;
    return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

} // namespace kitloom::widgets
