#include "health/verify_image.h"

#include <algorithm>
#include <array>
#include <new>

#include "disc/disc_catalogue.h"
#include "messages/error.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "platform/file.h"
#include "messages/string_table.h"

namespace kitloom::health {
namespace {

using messages::FormatString;
using messages::Icon;
using messages::StringId;

// The image as the catalogue opens it when the caller holds it open and locked, with any
// interrupted change rolled back: reads go to the caller's source, the lock is already
// held, and there is no journal left to look at.
class HeldImageStore : public disc::JournalFreeStore {
public:
    HeldImageStore(ScanSource& source, const std::string& imagePath)
        : source(source), imagePath(imagePath), journalPath(disc::JournalPath(imagePath)) {}
    const std::string& ImagePath() const override { return imagePath; }
    const std::string& JournalPath() const override { return journalPath; }
    std::unique_ptr<disc::SectorSource> OpenImage(disc::ImageAccess access) override {
        if (access != disc::ImageAccess::Read) return nullptr;
        return std::make_unique<View>(source);
    }

private:
    class View : public disc::SectorSource {
    public:
        explicit View(ScanSource& source) : source(source) {}
        bool TryLock(disc::ImageLock) override { return true; }
        std::optional<std::uint64_t> Size() const override { return source.Size(); }
        std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override { return source.ReadAt(offset, out); }
        bool WriteAt(std::uint64_t, ByteSpan) override { return false; }
        bool Flush() override { return false; }
        bool Close() override { return true; }

    private:
        ScanSource& source;
    };

    ScanSource& source;
    std::string imagePath;
    std::string journalPath;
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
    return !Synced(source) && StartsWith(source, DescriptorIdentifierOffset, DiscLayout::StandardIdentifier);
}

void NameFiles(const std::string& imagePath, ScanSource& source, VerifyResult& result) {
    const std::uint64_t descriptorsEnd = VolumeDescriptorsEnd(source);
    disc::DiscCatalogue catalogue;
    HeldImageStore held(source, imagePath);
    std::vector<std::string> shown;
    try {
        auto opened = catalogue.Open(held);
        if (opened) {
            result.owners = SectorOwners(descriptorsEnd, catalogue.Entries());
            result.treeProblems = catalogue.Problems();
            return;
        }
        for (const messages::Message& message : opened.error().Messages()) shown.push_back(message.Text());
    } catch (const std::bad_alloc&) {
        shown.assign(1, std::string(messages::LoadString(StringId::WalkOutOfMemory)));
    }
    if (!StartsWith(source, 0, disc::ImageSignature) || shown.empty()) {
        result.unnamedReason = messages::LoadString(StringId::HealthNoSignature);
    } else {
        for (std::string reason : shown) {
            std::replace(reason.begin(), reason.end(), '\n', ' ');
            result.unnamedReason += (result.unnamedReason.empty() ? "" : "; ") + reason;
        }
    }
    result.owners = SectorOwners(descriptorsEnd);
}

// The image opened for reading; nothing, once told why, when it cannot be opened.
std::optional<platform::File> OpenForReading(const std::string& imagePath, messages::Prompts& prompts) {
    const platform::fs::path path = platform::PathFromUtf8(imagePath);
    std::error_code error;
    auto file = platform::File::Open(path, platform::OpenMode::Read, error);
    if (file) return file;
    TellWhyNotOpened(imagePath, prompts, StringId::HealthImageUnreadable, error.message());
    return std::nullopt;
}

void TellHowTheScanEnded(const ScanReport& scan, const std::string& imagePath, messages::Prompts& prompts) {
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

// Says why the image is no raw image at all: empty, or made of 2048-byte sectors.
bool TellIfNoRawImage(ScanSource& source, const std::string& imagePath, messages::Prompts& prompts) {
    if (source.Size() == 0) {
        prompts.Message(FormatString(StringId::HealthImageEmpty, {imagePath}), Icon::Error);
        return true;
    }
    if (LooksLikeBlockImage(source)) {
        prompts.Message(FormatString(StringId::HealthBlockImage, {imagePath}), Icon::Error);
        return true;
    }
    return false;
}

// With the image open and locked: its files named, every sector classified, the bad ones
// told by file.
VerifyResult NameAndScan(const std::string& imagePath, ScanSource& source, messages::Prompts& prompts,
                         const ProgressCallback& progress, const ScanOptions& options, ScanEndMessages endMessages) {
    VerifyResult result;
    NameFiles(imagePath, source, result);
    result.scan = ScanImage(source, progress, options);
    if (endMessages == ScanEndMessages::Verify) TellHowTheScanEnded(result.scan, imagePath, prompts);
    try {
        result.groups = GroupByOwner(result.scan.badRuns, result.owners);
    } catch (const std::bad_alloc&) {
        result.groups.clear();
    }
    return result;
}

} // namespace

void TellWhyNotOpened(const std::string& imagePath, messages::Prompts& prompts, StringId otherwise,
                      std::string_view reason) {
    const auto status = platform::GetFileStatus(platform::PathFromUtf8(imagePath));
    if (!status) {
        prompts.Message(FormatString(StringId::HealthImageMissing, {imagePath}), Icon::Error);
    } else if ((status->attributes & platform::Attribute::Directory) != 0) {
        prompts.Message(FormatString(StringId::HealthImageIsFolder, {imagePath}), Icon::Error);
    } else {
        prompts.Message(FormatString(otherwise, {imagePath, reason}), Icon::Error);
    }
}

std::optional<VerifyResult> VerifyImage(const std::string& imagePath, messages::Prompts& prompts,
                                        const ProgressCallback& progress, const ScanOptions& options) {
    const disc::Recovery recovery = disc::RecoverInterruptedChange(imagePath);
    if (recovery.message) messages::Show(prompts, *recovery.message);
    if (recovery.outcome == disc::RecoveryOutcome::InUse) return std::nullopt;
    auto file = OpenForReading(imagePath, prompts);
    if (!file) return std::nullopt;
    const auto size = file->Size();
    if (!size) {
        const std::string_view why = messages::LoadString(StringId::HealthSizeUnreadable);
        prompts.Message(FormatString(StringId::HealthImageUnreadable, {imagePath, why}), Icon::Error);
        return std::nullopt;
    }
    // Positioned reads: safe from several threads at once.
    ReaderSource<platform::File> source(*file, *size);
    if (TellIfNoRawImage(source, imagePath, prompts)) return std::nullopt;
    if (!file->TryLock(platform::File::Lock::Shared)) {
        prompts.Message(FormatString(StringId::HealthImageInUse, {imagePath}), Icon::Error);
        return std::nullopt;
    }
    return NameAndScan(imagePath, source, prompts, progress, options, ScanEndMessages::Verify);
}

std::optional<VerifyResult> VerifyHeldImage(const std::string& imagePath, ScanSource& source, messages::Prompts& prompts,
                                            const ProgressCallback& progress, const ScanOptions& options,
                                            ScanEndMessages endMessages) {
    if (TellIfNoRawImage(source, imagePath, prompts)) return std::nullopt;
    return NameAndScan(imagePath, source, prompts, progress, options, endMessages);
}

} // namespace kitloom::health
