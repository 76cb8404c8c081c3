#include "games/file_check.h"

#include <array>
#include <vector>

#include "composer/tex_format.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "messages/error.h"
#include "messages/string_table.h"

namespace kitloom::games {
namespace {

using messages::CheckFailure;
using messages::Icon;
using messages::Message;
using messages::StringId;

// An image is patched in place later, so it must be a plain writable file.
constexpr std::array<std::uint8_t, 2> ImageAttributes{platform::Attribute::Normal, platform::Attribute::Archive};

// The messages in order as one error: what was said on the way, then the error itself.
messages::Error After(const std::vector<Message>& said, const messages::Error& error) {
    if (said.empty()) return error;
    messages::Error joined(said.front());
    for (std::size_t i = 1; i < said.size(); ++i) joined.Then(said[i]);
    for (const Message& message : error.Messages()) joined.Then(message);
    return joined;
}

} // namespace

CheckAnswer CheckImageFile(const std::string& path, std::uint64_t expectedImageSize) {
    const auto status = messages::LookUpChosenFile(path, ImageAttributes,
                                                   {StringId::ImageNotFound, StringId::ImageAttributes});
    if (!status) return CheckFailure{CheckResult::Refused, status.error()};

    // A change that a crash interrupted is undone before the image is looked at; an image
    // that must not be written (a journal it cannot apply, another writer) is not taken, and
    // recovery's message says why. A change rolled back is told before anything else.
    const disc::Recovery recovery = disc::RecoverInterruptedChange(path);
    if (!disc::MayWrite(recovery.outcome)) {
        return CheckFailure{CheckResult::Refused,
                            recovery.message ? messages::Error(*recovery.message) : messages::Error::WithoutWords()};
    }
    std::vector<Message> notices;
    if (recovery.message) notices.push_back(*recovery.message);

    disc::ImageSignatureBytes start{};
    const auto got = messages::ReadChosenFileStart(path, start);
    if (!got) return CheckFailure{CheckResult::FileError, After(notices, got.error())};
    const bool signatureMatches = *got == start.size() && start == disc::ImageSignature;
    const bool sizeMatches = status->size == expectedImageSize;

    messages::CheckPass pass;
    pass.size = status->size;
    pass.notices = std::move(notices);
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
