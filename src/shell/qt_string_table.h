#pragma once
// The program's string table (resources/strings.json, compiled in). Every user-visible
// text with a number is loaded by that number when it is needed:
//     tips.AddTip(button, LoadString(109));
//     prompts.Message(LoadStdString(137), Icon::Information, LoadStdString(138));
#include <QString>
#include <string>

namespace kitloom::shell {

// The text of string `id`, or an empty text when the table has no such string.
QString LoadString(int id);

// The same as UTF-8, for the core operations that take std::string.
std::string LoadStdString(int id);

} // namespace kitloom::shell
