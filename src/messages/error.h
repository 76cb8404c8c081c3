#pragma once
// What an operation has to say, as a value. The core never shows, prints or asks: it
// returns a Message (a notice, a question) or an Error, and the windows and kitloom-cli
// word it, each in one place. Tests compare ids and values, not the words.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "messages/prompts.h"
#include "messages/string_table.h"

namespace kitloom::messages {

// One message box or one line of the command line: texts of the table, each filled with
// its values, and words from outside the table (a path, the system's description of a
// failure) taken as they are, joined in order. Most messages are one text of the table.
class Message {
public:
    struct Piece {
        std::optional<StringId> id; // nothing: `values` holds one verbatim text
        std::vector<std::string> values;
    };

    Message(StringId id, std::vector<std::string> values = {}, Icon icon = Icon::None);
    // A message that begins with words from outside the table.
    static Message Verbatim(std::string text, Icon icon = Icon::None);

    // Joins more text directly after what is there (no separator is added).
    Message& Append(StringId id, std::vector<std::string> values = {});
    Message& Append(std::string text);
    // Every piece of another message (its icon and caption are not taken).
    Message& Append(const Message& other);
    Message& WithCaption(StringId captionId);

    // The first text of the table in the message and its values: what a test or a caller
    // deciding on the kind of failure looks at. A message of verbatim words only has none.
    std::optional<StringId> Id() const;
    const std::vector<std::string>& Values() const;
    bool Has(StringId id) const;

    Icon icon = Icon::None;
    std::optional<StringId> caption; // nothing: the application's title
    const std::vector<Piece>& Pieces() const { return pieces; }

    // The words, from the string table.
    std::string Text() const;
    std::string CaptionText() const;

    friend bool operator==(const Message&, const Message&);

private:
    Message() = default;
    std::vector<Piece> pieces;
};

bool operator==(const Message::Piece&, const Message::Piece&);

// What went wrong: one message, or several the user reads one after another (the cause
// first, then what it meant for the operation).
class Error {
public:
    Error(Message first) : messages{std::move(first)} {}
    Error(StringId id, std::vector<std::string> values = {}, Icon icon = Icon::None)
        : messages{Message(id, std::move(values), icon)} {}

    // A failure with no words of its own: the caller says what it was doing (a file that is
    // not in the catalogue, for one).
    static Error WithoutWords() { return Error(); }

    Error& Then(Message next) {
        messages.push_back(std::move(next));
        return *this;
    }

    // The first message's id and values.
    std::optional<StringId> Id() const { return messages.empty() ? std::nullopt : messages.front().Id(); }
    const std::vector<std::string>& Values() const;
    bool Has(StringId id) const;
    const std::vector<Message>& Messages() const { return messages; }
    // Every message's words, one message per paragraph.
    std::string Text() const;

private:
    Error() = default;
    std::vector<Message> messages;
};

// A value or the error that stands in its place, shaped as C++23's std::expected so that
// it can become one: has_value(), value(), error(), operator*, operator->. E is Error but
// where a caller must tell kinds of failure apart (a refusal from a failure, say). A Message
// converts to the error, except in a Result<Message>, where it is the value: return an
// Error there.
template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state(std::in_place_index<1>, std::move(error)) {}
    template <class M = Message>
        requires std::is_constructible_v<E, M>
    Result(Message error) : state(std::in_place_index<1>, E(std::move(error))) {}

    bool has_value() const { return state.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& value() & { return std::get<0>(state); }
    const T& value() const& { return std::get<0>(state); }
    T&& value() && { return std::get<0>(std::move(state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const E& error() const { return std::get<1>(state); }
    E& error() { return std::get<1>(state); }

private:
    std::variant<T, E> state;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : failure(std::move(error)) {}
    template <class M = Message>
        requires std::is_constructible_v<E, M>
    Result(Message error) : failure(E(std::move(error))) {}

    bool has_value() const { return !failure.has_value(); }
    explicit operator bool() const { return has_value(); }
    const E& error() const { return *failure; }
    E& error() { return *failure; }

private:
    std::optional<E> failure;
};

// The words of a message as a prompt shows them, with its icon and caption.
inline void Show(Prompts& prompts, const Message& message) {
    prompts.Show(message.Text(), message.CaptionText(), message.icon, Buttons::Ok);
}
// Every message of an error, in order.
inline void Show(Prompts& prompts, const Error& error) {
    for (const Message& message : error.Messages()) Show(prompts, message);
}
// A confirmation: anything but No goes on.
inline bool Confirm(Prompts& prompts, const Message& question) {
    return prompts.Show(question.Text(), question.CaptionText(), question.icon, Buttons::YesNo) != Answer::No;
}
// A question: Yes or No.
inline bool Ask(Prompts& prompts, const Message& question) {
    return prompts.Show(question.Text(), question.CaptionText(), question.icon, Buttons::YesNo) == Answer::Yes;
}

} // namespace kitloom::messages
