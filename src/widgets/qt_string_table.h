#pragma once
// The program's string table (resources/string_table.inc) for the windows. Every
// user-visible text with a number is loaded by that number when it is needed:
//     tips.AddTip(button, LoadString(109));
#include <QString>
#include <string>

#include "platform/string_table.h"

namespace kitloom::widgets {

QString LoadString(platform::StringId id);
// The text the resources know by `number`, or an empty text when there is none.
QString LoadString(int number);

// The same as std::string, for the core operations.
std::string LoadStdString(int id);

} // namespace kitloom::widgets
