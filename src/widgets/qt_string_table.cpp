#include "widgets/qt_string_table.h"

#include "platform/string_table.h"

namespace kitloom::widgets {

namespace {
// Texts are plain ASCII; Latin-1 keeps any 8-bit character as the byte it is.
QString FromTable(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
} // namespace

QString LoadString(platform::StringId id) { return FromTable(platform::LoadString(id)); }
QString LoadString(int number) { return FromTable(platform::LoadString(number)); }

std::string LoadStdString(int id) { return std::string(platform::LoadString(id)); }

} // namespace kitloom::widgets
