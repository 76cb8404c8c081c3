#pragma once
// The program's string table (resources/string_table.inc) for the windows. Every text a
// window shows is loaded by its name when it is needed:
//     tips.AddTip(button, LoadString(messages::StringId::ImageButtonTip));
#include <QString>

#include "messages/string_table.h"

namespace kitloom::widgets {

QString LoadString(messages::StringId id);
// A text of the table as the windows show it: UTF-8, as the messages read it too.
QString FromTableText(std::string_view text);

} // namespace kitloom::widgets
