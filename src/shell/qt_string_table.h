#pragma once
// The program's string table (resources/string_table.inc) for the windows. Every
// user-visible text with a number is loaded by that number when it is needed:
//     tips.AddTip(button, LoadString(109));
#include <QString>
#include <string>

namespace kitloom::shell {

// The text of string `id`, or an empty text when the table has no such string.
QString LoadString(int id);

// The same as std::string, for the core operations.
std::string LoadStdString(int id);

} // namespace kitloom::shell
