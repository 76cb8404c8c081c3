#include "widgets/qt_string_table.h"

namespace kitloom::widgets {

QString LoadString(platform::StringId id) { return FromTableText(platform::LoadString(id)); }

QString FromTableText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace kitloom::widgets
