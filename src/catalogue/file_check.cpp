#include "catalogue/file_check.h"

#include <array>
#include <cstdio>
#include <span>

#include "composer/tex_format.h"
#include "disc/image_journal.h"
#include "platform/file.h"
#include "platform/string_table.h"

namespace kitloom::catalogue {
namespace {

using platform::Icon;
using platform::Attribute::Archive;
using platform::Attribute::Normal;
using platform::Attribute::ReadOnly;

// Sync field and header of the disc's first sector: address 00:02:00, mode 2.
constexpr std::array<std::uint8_t, 16> ImageSignature = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x02};

constexpr const char* ImageAttributesText =
    "Error opening imagefile!\nThe file SHOULD have Normal or Archive attributes.";
constexpr const char* ImageNotRawText =
    "Error opening imagefile!\nThe file SHOULD be a valid standard BIN!\n\nDo you want to continue (at your risk)?";
constexpr const char* SizeTextStart = "Error opening imagefilefile SOULD BE exatcly";
constexpr const char* SizeTextEnd = "bytes.\n\nDo you want to continue (at your risk)?";
constexpr const char* SizeAndNotRawTextEnd =
    "bytes e\nThe file SHOULD be a valid standard BIN!\n\nDo you want to continue (at your risk)?";
constexpr const char* TexNotFoundText = "Error opening file to read!\nFile not found!";
constexpr const char* TexAttributesText =
    "Error opening file to read!\nThe file SHOULD have Normal or Archive or ReadOnly attributes.";
constexpr const char* TexQuestionText =
    "Error opening TEX file!\nThe file SHOULD be a valid standard TEX BIN!\n\nDo you want to continue (at your risk)?";

// Reads up to buffer.size() bytes from the start of the file. A short file is not an
// error; nothing when the file could not be opened or a read failed, after a message.
std::optional<std::size_t> ReadFileStart(const std::string& path, std::span<std::uint8_t> buffer,
                                         platform::Prompts& prompts) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::size_t got = 0;
    bool failed = file == nullptr;
    if (file != nullptr) {
        got = std::fread(buffer.data(), 1, buffer.size(), file);
        failed = std::ferror(file) != 0;
        std::fclose(file);
    }
    if (failed) {
        prompts.Message("Error opening file :\n" + path + "\nThe file could not be read!\n", Icon::Error);
        return std::nullopt;
    }
    return got;
}

} // namespace

CheckResult CheckImageFile(const std::string& path, std::uint32_t& expectedImageSize, platform::Prompts& prompts) {
    const auto status = platform::GetFileStatus(path);
    if (!status) {
        prompts.Message(platform::LoadString(platform::StringId::ImageNotFound), Icon::Error);
        return CheckResult::Refused;
    }
    if (status->attributes != Normal && status->attributes != Archive) {
        prompts.Message(ImageAttributesText, Icon::Error);
        return CheckResult::Refused;
    }

    // A change that a crash interrupted is undone before the image is looked at; an image
    // that must not be written (a journal it cannot apply, another writer) is not taken.
    if (!disc::MayWrite(disc::RecoverInterruptedChange(path, prompts))) return CheckResult::Refused;

    std::array<std::uint8_t, ImageSignature.size()> start{};
    const auto got = ReadFileStart(path, start, prompts);
    if (!got) return CheckResult::FileError;
    const bool signatureMatches = *got == start.size() && start == ImageSignature;
    // The size is compared in 32 bits, as the window keeps it.
    const auto size = static_cast<std::uint32_t>(status->size);
    const bool sizeMatches = size == expectedImageSize;

    if (!sizeMatches || !signatureMatches) {
        std::string question;
        if (sizeMatches) {
            question = ImageNotRawText;
        } else {
            question = std::string(SizeTextStart) + " " + std::to_string(expectedImageSize) + " " +
                       (signatureMatches ? SizeTextEnd : SizeAndNotRawTextEnd);
        }
        if (!prompts.Ask(question, Icon::Error)) return CheckResult::Declined;
    }
    expectedImageSize = size;
    return CheckResult::Accepted;
}

CheckResult CheckCustomTexFile(const std::string& path, platform::Prompts& prompts) {
    const auto status = platform::GetFileStatus(path);
    if (!status) {
        prompts.Message(TexNotFoundText, Icon::Error);
        return CheckResult::Refused;
    }
    if (status->attributes != Normal && status->attributes != Archive && status->attributes != ReadOnly) {
        prompts.Message(TexAttributesText, Icon::Error);
        return CheckResult::Refused;
    }

    std::array<std::uint8_t, composer::Tex::HeaderSize> header{};
    const auto got = ReadFileStart(path, header, prompts);
    if (!got) return CheckResult::FileError;
    // A short file is judged on the bytes it has, and fewer than 48 always break the rule.
    if (composer::CheckTexHeader(std::span<const std::uint8_t>(header.data(), *got))) return CheckResult::Accepted;
    return prompts.Ask(TexQuestionText, Icon::Error) ? CheckResult::Accepted : CheckResult::Declined;
}

} // namespace kitloom::catalogue
