#include "health/verify_image.h"

#include <algorithm>
#include <array>
#include <new>

#include "disc/disc_catalogue.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "platform/file.h"
#include "platform/string_table.h"

namespace kitloom::health {
namespace {

using platform::FormatString;
using platform::Icon;
using platform::StringId;

class FileSource : public ScanSource {
public:
    FileSource(platform::File& file, std::uint64_t size) : file(file), size(size) {}
    std::uint64_t Size() const override { return size; }
    // Positioned reads: safe from several threads at once.
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override { return file.ReadAt(offset, out); }

private:
    platform::File& file;
    std::uint64_t size;
};

// Keeps what the catalogue would have shown; verify gives its own reasons.
class QuietPrompts : public platform::Prompts {
public:
    std::vector<std::string> shown;
    platform::Answer Show(std::string_view text, std::string_view, Icon, platform::Buttons) override {
        shown.emplace_back(text);
        return platform::Answer::No;
    }
};

bool StartsWith(ScanSource& source, std::uint64_t offset, std::span<const std::uint8_t> expected) {
    std::array<std::uint8_t, 16> bytes{};
    const auto want = std::span(bytes).first(expected.size());
    return source.ReadAt(offset, want) == want.size() && std::equal(expected.begin(), expected.end(), want.begin());
}

bool Synced(ScanSource& source) {
    return StartsWith(source, 0, std::span(disc::ImageSignature).first(disc::Sector::SyncSize));
}

// Bare 2048-byte blocks, as an ISO 9660 image file holds them: no sync at the start, and the
// primary volume descriptor's "CD001" where block 16 begins.
bool LooksLikeBlockImage(ScanSource& source) {
    constexpr std::uint64_t DescriptorIdentifierOffset = 16 * disc::Sector::UserDataSize + 1;
    constexpr std::array<std::uint8_t, 5> Identifier = {'C', 'D', '0', '0', '1'};
    return !Synced(source) && StartsWith(source, DescriptorIdentifierOffset, Identifier);
}

void NameFiles(const std::string& imagePath, ScanSource& source, VerifyResult& result) {
    const std::uint64_t descriptorsEnd = VolumeDescriptorsEnd(source);
    QuietPrompts quiet;
    disc::DiscCatalogue catalogue(quiet);
    try {
        if (catalogue.Open(imagePath)) {
            result.owners = SectorOwners(descriptorsEnd, catalogue.Entries());
            result.treeProblems = catalogue.Problems();
            return;
        }
    } catch (const std::bad_alloc&) {
        quiet.shown.assign(1, std::string(platform::LoadString(StringId::WalkOutOfMemory)));
    }
    if (!StartsWith(source, 0, disc::ImageSignature) || quiet.shown.empty()) {
        result.unnamedReason = platform::LoadString(StringId::HealthNoSignature);
    } else {
        for (std::string reason : quiet.shown) {
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            result.unnamedReason += (result.unnamedReason.empty() ? "" : "; ") + reason;
        }
    }
    result.owners = SectorOwners(descriptorsEnd);
}

// Nothing when the image can be opened; else says why it cannot.
std::optional<platform::File> OpenForReading(const std::string& imagePath, platform::Prompts& prompts) {
    const platform::fs::path path = platform::PathFromUtf8(imagePath);
    std::error_code error;
    auto file = platform::File::Open(path, platform::OpenMode::Read, error);
    if (file) return file;
    const auto status = platform::GetFileStatus(path);
    if (!status) {
        prompts.Message(FormatString(StringId::HealthImageMissing, {imagePath}), Icon::Error);
    } else if ((status->attributes & platform::Attribute::Directory) != 0) {
        prompts.Message(FormatString(StringId::HealthImageIsFolder, {imagePath}), Icon::Error);
    } else {
        prompts.Message(FormatString(StringId::HealthImageUnreadable, {imagePath, error.message()}), Icon::Error);
    }
    return std::nullopt;
}

void TellHowTheScanEnded(const ScanReport& scan, const std::string& imagePath, platform::Prompts& prompts) {
    const std::string checkedBytes = std::to_string(scan.sectorsChecked * disc::Sector::RawSize);
    switch (scan.outcome) {
    case ScanOutcome::Complete: return;
    case ScanOutcome::Cancelled:
        prompts.Message(FormatString(StringId::HealthCancelled, {imagePath, checkedBytes}), Icon::Information);
        return;
    case ScanOutcome::ReadFailed:
        prompts.Message(FormatString(StringId::HealthReadFailed, {imagePath, std::to_string(scan.failedAt)}), Icon::Error);
        return;
    case ScanOutcome::OutOfMemory:
        prompts.Message(FormatString(StringId::HealthOutOfMemory, {imagePath, checkedBytes}), Icon::Error);
        return;
    }
}

} // namespace

std::optional<VerifyResult> VerifyImage(const std::string& imagePath, platform::Prompts& prompts,
                                        const ProgressCallback& progress, const ScanOptions& options) {
    if (disc::RecoverInterruptedChange(imagePath, prompts) == disc::RecoveryOutcome::InUse) return std::nullopt;
    auto file = OpenForReading(imagePath, prompts);
    if (!file) return std::nullopt;
    const auto size = file->Size();
    if (!size) {
        prompts.Message(FormatString(StringId::HealthImageUnreadable, {imagePath, "its size cannot be read"}), Icon::Error);
        return std::nullopt;
    }
    if (*size == 0) {
        prompts.Message(FormatString(StringId::HealthImageEmpty, {imagePath}), Icon::Error);
        return std::nullopt;
    }
    FileSource source(*file, *size);
    if (LooksLikeBlockImage(source)) {
        prompts.Message(FormatString(StringId::HealthBlockImage, {imagePath}), Icon::Error);
        return std::nullopt;
    }

    VerifyResult result;
    // Before the lock: the catalogue takes its own, and rolling back a journal it finds
    // would need the image to itself.
    NameFiles(imagePath, source, result);
    if (!file->TryLock(platform::File::Lock::Shared)) {
        prompts.Message(FormatString(StringId::HealthImageInUse, {imagePath}), Icon::Error);
        return std::nullopt;
    }
    result.scan = ScanImage(source, progress, options);
    TellHowTheScanEnded(result.scan, imagePath, prompts);
    try {
        result.groups = GroupByOwner(result.scan.badRuns, result.owners);
    } catch (const std::bad_alloc&) {
        result.groups.clear();
    }
    return result;
}

} // namespace kitloom::health
