#include "health/verify_image.h"

#include <algorithm>
#include <array>
#include <new>

#include "disc/file_image_store.h"
#include "disc/raw_image.h"
#include "disc/disc_catalogue.h"
#include "disc/opened_image.h"
#include "messages/string_table.h"
#include "platform/file.h"

namespace kitloom::health {
namespace {

using messages::Icon;
using messages::Message;
using messages::StringId;

bool StartsWith(disc::SectorSource& image, std::uint64_t offset, std::span<const std::uint8_t> expected) {
    std::array<std::uint8_t, 16> bytes{};
    const auto want = std::span(bytes).first(expected.size());
    return image.ReadExactly(offset, want) && std::equal(expected.begin(), expected.end(), want.begin());
}

bool Synced(disc::SectorSource& image) {
    return StartsWith(image, 0, std::span(disc::ImageSignature).first(disc::Sector::SyncSize));
}

// Bare 2048-byte blocks, as an ISO 9660 image file holds them: no sync at the start, and the
// primary volume descriptor's "CD001" where block 16 begins.
bool LooksLikeBlockImage(disc::SectorSource& image) {
    constexpr std::uint64_t DescriptorIdentifierOffset =
        std::uint64_t{disc::PrimaryVolumeDescriptorSector} * disc::Sector::UserDataSize + disc::VolumeDescriptor::StandardIdOffset;
    return !Synced(image) && StartsWith(image, DescriptorIdentifierOffset, disc::VolumeDescriptor::StandardId);
}

// The catalogue's reasons in one line: verify shows them among its notes.
std::string OneLine(const messages::Error& error) {
    std::string reasons;
    for (const Message& message : error.Messages()) {
        std::string reason = message.Text();
        std::replace(reason.begin(), reason.end(), '\n', ' ');
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    return reasons;
}

void NameFiles(const std::string& imagePath, disc::SectorSource& image, VerifyResult& result) {
    const std::uint64_t descriptorsEnd = VolumeDescriptorsEnd(image);
    disc::DiscCatalogue catalogue;
    std::string reasons;
    try {
        const auto opened = catalogue.OpenHeld(image, imagePath);
        if (opened) {
            result.owners = SectorOwners(descriptorsEnd, catalogue.Entries());
            result.treeProblems = catalogue.Problems();
            return;
        }
        reasons = OneLine(opened.error());
    } catch (const std::bad_alloc&) {
        reasons = messages::LoadStdString(StringId::WalkOutOfMemory);
    }
    result.unnamedReason = StartsWith(image, 0, disc::ImageSignature) && !reasons.empty()
                               ? reasons
                               : messages::LoadStdString(StringId::HealthNoSignature);
    result.owners = SectorOwners(descriptorsEnd);
}

// Why the image is no raw image at all: empty, or made of 2048-byte sectors.
std::optional<Message> WhyNoRawImage(disc::SectorSource& image, std::uint64_t size, const std::string& imagePath) {
    if (size == 0) return Message(StringId::HealthImageEmpty, {imagePath}, Icon::Error);
    if (LooksLikeBlockImage(image)) return Message(StringId::HealthBlockImage, {imagePath}, Icon::Error);
    return std::nullopt;
}

Message SizeUnreadable(const std::string& imagePath) {
    return Message(StringId::HealthImageUnreadable, {imagePath, messages::LoadStdString(StringId::HealthSizeUnreadable)},
                   Icon::Error);
}

// With the image open and locked: its files named, every sector classified, the bad ones
// told by file.
VerifyResult NameAndScan(const std::string& imagePath, disc::SectorSource& image, const ProgressCallback& progress,
                         const ScanOptions& options) {
    VerifyResult result;
    NameFiles(imagePath, image, result);
    result.scan = ScanImage(image, progress, options);
    try {
        result.groups = GroupByOwner(result.scan.badRuns, result.owners);
    } catch (const std::bad_alloc&) {
        result.groups.clear();
    }
    return result;
}

} // namespace

Message WhyNotOpened(const std::string& imagePath, StringId otherwise, std::string_view reason) {
    const auto status = platform::GetFileStatus(platform::PathFromUtf8(imagePath));
    if (!status) return Message(StringId::HealthImageMissing, {imagePath}, Icon::Error);
    if ((status->attributes & platform::Attribute::Directory) != 0)
        return Message(StringId::HealthImageIsFolder, {imagePath}, Icon::Error);
    return Message(otherwise, {imagePath, std::string(reason)}, Icon::Error);
}

std::optional<Message> ScanEndMessage(const ScanReport& scan, const std::string& imagePath) {
    const std::string checkedBytes = std::to_string(scan.sectorsChecked * disc::Sector::RawSize);
    switch (scan.outcome) {
    case ScanOutcome::Complete: break;
    case ScanOutcome::Cancelled: return Message(StringId::HealthCancelled, {imagePath, checkedBytes}, Icon::Information);
    case ScanOutcome::ReadFailed:
        return Message(StringId::HealthReadFailed, {imagePath, std::to_string(scan.failedAt)}, Icon::Error);
    case ScanOutcome::OutOfMemory: return Message(StringId::HealthOutOfMemory, {imagePath, checkedBytes}, Icon::Error);
    }
    return std::nullopt;
}

messages::Error NoticesThen(std::vector<Message> notices, messages::Error error) {
    if (notices.empty()) return error;
    messages::Error all(std::move(notices.front()));
    for (std::size_t i = 1; i < notices.size(); ++i) all.Then(std::move(notices[i]));
    for (const Message& message : error.Messages()) all.Then(message);
    return all;
}

messages::Result<disc::OpenedImage> OpenToVerify(disc::ImageStore& store) {
    const std::string& imagePath = store.ImagePath();
    auto opened = disc::OpenForReading(store);
    if (!opened) {
        disc::OpenFailure& failure = opened.error();
        const auto why = [&]() -> Message {
            switch (failure.step) {
            case disc::OpenStep::Open: break;
            case disc::OpenStep::Recover:
                if (failure.message) return *failure.message;
                break;
            case disc::OpenStep::Lock: return Message(StringId::HealthImageInUse, {imagePath}, Icon::Error);
            case disc::OpenStep::Size: return SizeUnreadable(imagePath);
            }
            return WhyNotOpened(imagePath, StringId::HealthImageUnreadable, store.OpenFailure());
        }();
        return NoticesThen(std::move(failure.notices), why);
    }
    if (auto why = WhyNoRawImage(*opened->image, opened->size, imagePath)) return NoticesThen(std::move(opened->notices), *why);
    return std::move(*opened);
}

messages::Result<disc::OpenedImage> OpenToVerify(const std::string& imagePath) {
    disc::FileImageStore store(imagePath);
    return OpenToVerify(store);
}

VerifyResult VerifyOpened(const std::string& imagePath, disc::SectorSource& image, const ProgressCallback& progress,
                          const ScanOptions& options) {
    return NameAndScan(imagePath, image, progress, options);
}

messages::Result<VerifyResult> VerifyImage(disc::ImageStore& store, const ProgressCallback& progress,
                                           const ScanOptions& options) {
    auto opened = OpenToVerify(store);
    if (!opened) return std::move(opened.error());
    VerifyResult result = VerifyOpened(store.ImagePath(), *opened->image, progress, options);
    result.notices = std::move(opened->notices);
    return result;
}

messages::Result<VerifyResult> VerifyImage(const std::string& imagePath, const ProgressCallback& progress,
                                           const ScanOptions& options) {
    disc::FileImageStore store(imagePath);
    return VerifyImage(store, progress, options);
}

messages::Result<VerifyResult> VerifyHeldImage(const std::string& imagePath, disc::SectorSource& image,
                                               const ProgressCallback& progress, const ScanOptions& options) {
    const auto size = image.Size();
    if (!size) return messages::Error(SizeUnreadable(imagePath));
    if (auto why = WhyNoRawImage(image, *size, imagePath)) return messages::Error(std::move(*why));
    return VerifyOpened(imagePath, image, progress, options);
}

} // namespace kitloom::health
