#pragma once
// The program's string table (resources/string_table.inc) for the windows. Every text a
// window shows is loaded by its name when it is needed:
//     tips.AddTip(button, LoadString(platform::StringId::ImageButtonTip));
#include <QString>

#include "platform/string_table.h"

namespace kitloom::widgets {

QString LoadString(platform::StringId id);

} // namespace kitloom::widgets
