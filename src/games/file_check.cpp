#include "games/file_check.h"

#include <array>

#include "composer/tex_format.h"
#include "disc/image_journal.h"
#include "messages/error.h"
#include "disc/raw_image.h"
#include "messages/string_table.h"

namespace kitloom::games {
namespace {

using messages::Icon;
using messages::StringId;

// An image is patched in place later, so it must be a plain writable file.
constexpr std::array<std::uint8_t, 2> ImageAttributes{platform::Attribute::Normal, platform::Attribute::Archive};

} // namespace

CheckResult CheckImageFile(const std::string& path, std::uint64_t& expectedImageSize, messages::Prompts& prompts) {
    const auto status = messages::LookUpChosenFile(path, ImageAttributes,
                                                   {StringId::ImageNotFound, StringId::ImageAttributes}, prompts);
    if (!status) return CheckResult::Refused;

    // A change that a crash interrupted is undone before the image is looked at; an image
    // that must not be written (a journal it cannot apply, another writer) is not taken.
    const disc::Recovery recovery = disc::RecoverInterruptedChange(path);
    if (recovery.message) messages::Show(prompts, *recovery.message);
    if (!disc::MayWrite(recovery.outcome)) return CheckResult::Refused;

    disc::ImageSignatureBytes start{};
    const auto got = messages::ReadChosenFileStart(path, start, prompts);
    if (!got) return CheckResult::FileError;
    const bool signatureMatches = *got == start.size() && start == disc::ImageSignature;
    const std::uint64_t size = status->size;
    const bool sizeMatches = size == expectedImageSize;

    if (!sizeMatches || !signatureMatches) {
        const StringId sizeQuestion = signatureMatches ? StringId::ImageSize : StringId::ImageSizeNotStandard;
        const std::string question =
            sizeMatches ? messages::LoadStdString(StringId::ImageNotStandard)
                        : messages::FormatString(sizeQuestion, {std::to_string(expectedImageSize)});
        if (!prompts.Ask(question, Icon::Error)) return CheckResult::Declined;
    }
    expectedImageSize = size;
    return CheckResult::Accepted;
}

CheckResult CheckCustomTexFile(const std::string& path, messages::Prompts& prompts) {
    return composer::CheckTexSource(path, {StringId::CustomTexNotFound, StringId::CustomTexAttributes}, prompts);
}

} // namespace kitloom::games
