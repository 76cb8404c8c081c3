/*
 * Loads string-table texts as QStrings, reading each text's bytes as UTF-8 with its exact length.
 */
#include "gui/widgets/qt_string_table.h"

namespace kitloom::widgets {

QString LoadString(messages::StringId id) { return FromTableText(messages::LoadString(id)); }

QString FromTableText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace kitloom::widgets
