#include "messages/error.h"

#include <algorithm>

namespace kitloom::messages {
namespace {

const std::vector<std::string> NoValues;

std::string Words(const Message::Piece& piece) {
    if (!piece.id) return piece.values.empty() ? std::string() : piece.values.front();
    std::vector<std::string_view> values(piece.values.begin(), piece.values.end());
    return FormatString(LoadString(*piece.id), std::span<const std::string_view>(values));
}

} // namespace

Message::Message(StringId id, std::vector<std::string> values, Icon icon) : icon(icon) {
    pieces.push_back({id, std::move(values)});
}

Message Message::Verbatim(std::string text, Icon icon) {
    Message message;
    message.icon = icon;
    message.pieces.push_back({std::nullopt, {std::move(text)}});
    return message;
}

Message& Message::Append(StringId id, std::vector<std::string> values) {
    pieces.push_back({id, std::move(values)});
    return *this;
}

Message& Message::Append(std::string text) {
    pieces.push_back({std::nullopt, {std::move(text)}});
    return *this;
}

Message& Message::Append(const Message& other) {
    pieces.insert(pieces.end(), other.pieces.begin(), other.pieces.end());
    return *this;
}

Message& Message::WithCaption(StringId captionId) {
    caption = captionId;
    return *this;
}

std::optional<StringId> Message::Id() const {
    const auto first = std::find_if(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.id; });
    return first != pieces.end() ? first->id : std::nullopt;
}

const std::vector<std::string>& Message::Values() const {
    const auto first = std::find_if(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.id; });
    return first != pieces.end() ? first->values : NoValues;
}

bool Message::Has(StringId id) const {
    return std::any_of(pieces.begin(), pieces.end(), [id](const Piece& piece) { return piece.id == id; });
}

std::string Message::Text() const {
    std::string text;
    for (const Piece& piece : pieces) text += Words(piece);
    return text;
}

std::string Message::CaptionText() const { return caption ? std::string(LoadString(*caption)) : std::string(); }

bool operator==(const Message::Piece& a, const Message::Piece& b) { return a.id == b.id && a.values == b.values; }

bool operator==(const Message& a, const Message& b) {
    return a.pieces == b.pieces && a.icon == b.icon && a.caption == b.caption;
}

const std::vector<std::string>& Error::Values() const { return messages.empty() ? NoValues : messages.front().Values(); }

bool Error::Has(StringId id) const {
    return std::any_of(messages.begin(), messages.end(), [id](const Message& message) { return message.Has(id); });
}

std::string Error::Text() const {
    std::string text;
    for (const Message& message : messages) {
        if (!text.empty()) text += "\n\n";
        text += message.Text();
    }
    return text;
}

} // namespace kitloom::messages
