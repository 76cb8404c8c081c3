#include "games/file_check.h"

#include <array>
#include <vector>

#include "composer/tex_format.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "messages/string_table.h"

namespace kitloom::games {
namespace {

using messages::CheckFailure;
using messages::Icon;
using messages::Message;
using messages::StringId;

// An image is patched in place later, so it must be a plain writable file.
constexpr std::array<std::uint8_t, 2> ImageAttributes{platform::Attribute::Normal, platform::Attribute::Archive};

// What the image journal's recovery says, kept in order as the messages it shows: the
// recovery still speaks through prompts, and the check answers with what it said.
class RecoveryMessages : public messages::Prompts {
public:
    std::vector<messages::Message> said;
    messages::Answer Show(std::string_view text, std::string_view, Icon icon, messages::Buttons) override {
        said.push_back(messages::Message::Verbatim(std::string(text), icon));
        return messages::Answer::No;
    }
};

// Messages in order as one error: what was said on the way, then the error itself.
messages::Error After(const std::vector<Message>& said, const messages::Error& error) {
    if (said.empty()) return error;
    messages::Error joined(said.front());
    for (std::size_t i = 1; i < said.size(); ++i) joined.Then(said[i]);
    for (const Message& message : error.Messages()) joined.Then(message);
    return joined;
}

// A change that a crash interrupted is undone before the image is looked at; an image that
// must not be written (a journal it cannot apply, another writer) is refused with what the
// recovery said. Otherwise what it said (that it rolled a change back) is a notice.
messages::Result<std::vector<Message>> RecoverFirst(const std::string& path) {
    RecoveryMessages recovery;
    if (disc::MayWrite(disc::RecoverInterruptedChange(path, recovery))) return std::move(recovery.said);
    // Every outcome that refuses says why; one that did not would be taken as another's hold.
    const Message last = recovery.said.empty() ? Message(StringId::ImageInUse, {path}) : recovery.said.back();
    if (!recovery.said.empty()) recovery.said.pop_back();
    return After(recovery.said, messages::Error(last));
}

} // namespace

CheckAnswer CheckImageFile(const std::string& path, std::uint64_t expectedImageSize) {
    const auto status = messages::LookUpChosenFile(path, ImageAttributes,
                                                   {StringId::ImageNotFound, StringId::ImageAttributes});
    if (!status) return CheckFailure{CheckResult::Refused, status.error()};

    auto recovered = RecoverFirst(path);
    if (!recovered) return CheckFailure{CheckResult::Refused, recovered.error()};

    disc::ImageSignatureBytes start{};
    const auto got = messages::ReadChosenFileStart(path, start);
    // What recovery said still comes before the error.
    if (!got) return CheckFailure{CheckResult::FileError, After(*recovered, got.error())};
    const bool signatureMatches = *got == start.size() && start == disc::ImageSignature;
    const bool sizeMatches = status->size == expectedImageSize;

    messages::CheckPass pass;
    pass.size = status->size;
    pass.notices = std::move(*recovered);
    if (sizeMatches && !signatureMatches) {
        pass.question = Message(StringId::ImageNotStandard, {}, Icon::Error);
    } else if (!sizeMatches) {
        const StringId sizeQuestion = signatureMatches ? StringId::ImageSize : StringId::ImageSizeNotStandard;
        pass.question = Message(sizeQuestion, {std::to_string(expectedImageSize)}, Icon::Error);
    }
    return pass;
}

CheckAnswer CheckCustomTexFile(const std::string& path) {
    return composer::CheckTexSource(path, {StringId::CustomTexNotFound, StringId::CustomTexAttributes});
}

} // namespace kitloom::games
