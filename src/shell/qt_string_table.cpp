#include "shell/qt_string_table.h"

#include "platform/string_table.h"

namespace kitloom::shell {

QString LoadString(int id) {
    // Texts are plain ASCII; Latin-1 keeps any 8-bit character as the byte it is.
    const std::string_view text = platform::LoadString(id);
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string LoadStdString(int id) { return std::string(platform::LoadString(id)); }

} // namespace kitloom::shell
