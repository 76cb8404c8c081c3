#include "widgets/qt_string_table.h"

namespace kitloom::widgets {

QString LoadString(platform::StringId id) {
    // Texts are plain ASCII; Latin-1 keeps any 8-bit character as the byte it is.
    const std::string_view text = platform::LoadString(id);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace kitloom::widgets
