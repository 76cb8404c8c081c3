#include "health/repair_image.h"

#include <algorithm>
#include <new>

#include "disc/edc_ecc.h"
#include "disc/file_image_store.h"
#include "disc/image_journal.h"
#include "messages/error.h"
#include "health/repair_report.h"
#include "messages/string_table.h"

namespace kitloom::health {
namespace {

namespace Sector = disc::Sector;
using messages::FormatString;
using messages::Icon;
using messages::StringId;

// Sectors read back at a time to be mended.
constexpr std::size_t SectorsPerRead = 64;

// Which bad sectors fresh codes mend and which stay as they are, each by owner.
void Plan(RepairResult& result) {
    std::vector<BadRun> left;
    for (const BadRun& run : result.found.scan.badRuns) {
        for (std::uint64_t sector = run.first; sector < run.first + run.count; ++sector) {
            const bool mend = CodesRegenerable(run.kinds, sector);
            AddRun(mend ? result.toMend : left, {sector, 1, run.kinds});
            ++(mend ? result.sectorsToMend : result.sectorsLeft);
        }
    }
    result.mendGroups = GroupByOwner(result.toMend, result.found.owners);
    result.leftGroups = GroupByOwner(left, result.found.owners);
}

// Each sector to mend as it is and as it will be; nothing, once told why, when one cannot be
// read or is not what the scan found.
std::optional<std::vector<disc::ImageChange>> MendedSectors(disc::SectorSource& image, const RepairResult& result,
                                                            const std::string& imagePath, messages::Prompts& prompts) {
    std::vector<disc::ImageChange> changes;
    changes.reserve(static_cast<std::size_t>(result.sectorsToMend));
    std::vector<std::uint8_t> chunk(SectorsPerRead * Sector::RawSize);
    for (const BadRun& run : result.toMend) {
        const std::uint64_t end = run.first + run.count;
        for (std::uint64_t first = run.first; first < end; first += SectorsPerRead) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(SectorsPerRead, end - first));
            if (!image.ReadExactly(disc::SectorOffset(first), std::span(chunk).first(count * Sector::RawSize))) {
                prompts.Message(FormatString(StringId::RepairReadFailed, {imagePath, std::to_string(first)}), Icon::Error);
                return std::nullopt;
            }
            for (std::size_t i = 0; i < count; ++i) {
                const auto bytes = chunk.begin() + static_cast<std::ptrdiff_t>(i * Sector::RawSize);
                disc::ImageChange change{disc::SectorOffset(first + i), {bytes, bytes + Sector::RawSize},
                                         {bytes, bytes + Sector::RawSize}};
                const disc::RawSector mended(change.replacement.data(), Sector::RawSize);
                // Fresh EDC, and P and Q for Form 1: not one byte before them changes.
                disc::RegenerateSectorCodes(mended);
                // The image has been locked since the scan, but a program that is not Kitloom
                // may still have written to it.
                if (ClassifySector(disc::ConstRawSector(change.original.data(), Sector::RawSize), first + i) != run.kinds ||
                    ClassifySector(mended, first + i) != SectorKind::CodesMatch) {
                    prompts.Message(FormatString(StringId::RepairImageChanged, {std::to_string(first + i), imagePath}),
                                    Icon::Error);
                    return std::nullopt;
                }
                changes.push_back(std::move(change));
            }
        }
    }
    return changes;
}

bool Mend(disc::ImageStore& store, disc::SectorSource& image, const RepairResult& result, messages::Prompts& prompts) {
    const std::string& imagePath = store.ImagePath();
    const auto changes = MendedSectors(image, result, imagePath, prompts);
    if (!changes) return false;
    if (auto applied = disc::ApplyChanges(store, image, *changes); !applied) {
        messages::Message failure(StringId::WriteError, {imagePath}, Icon::Error);
        for (const messages::Message& why : applied.error().Messages()) failure.Append("\n").Append(why);
        messages::Show(prompts, failure);
        return false;
    }
    if (!image.Close()) {
        prompts.Message(FormatString(StringId::WriteError, {imagePath}), Icon::Error);
        return false;
    }
    return true;
}

// From a complete scan on: what to mend, the question, the writes.
RepairOutcome Decide(disc::ImageStore& store, disc::SectorSource& image, RepairResult& result,
                     messages::Prompts& prompts, const RepairOptions& options) {
    const std::string& imagePath = store.ImagePath();
    Plan(result);
    if (result.sectorsToMend == 0) return RepairOutcome::NothingToDo;
    if (result.sectorsToMend > options.maxSectors) {
        prompts.Message(FormatString(StringId::RepairTooMany, {imagePath, SectorCount(result.sectorsToMend),
                                                               SectorCount(options.maxSectors)}),
                        Icon::Error);
        return RepairOutcome::Refused;
    }
    if (!prompts.Ask(RepairQuestion(result, imagePath), Icon::Information)) return RepairOutcome::Declined;
    return Mend(store, image, result, prompts) ? RepairOutcome::Repaired : RepairOutcome::Refused;
}

} // namespace

std::optional<RepairResult> RepairImage(disc::ImageStore& store, messages::Prompts& prompts,
                                        const ProgressCallback& progress, const RepairOptions& options) {
    const std::string& imagePath = store.ImagePath();
    auto image = store.OpenImage(disc::ImageAccess::ReadWrite);
    if (!image) {
        TellWhyNotOpened(imagePath, prompts, StringId::RepairNotWritable);
        return std::nullopt;
    }
    if (!image->TryLock(disc::ImageLock::Exclusive)) {
        prompts.Message(FormatString(StringId::ImageInUse, {imagePath}), Icon::Error);
        return std::nullopt;
    }
    const disc::Recovery recovery = disc::RecoverLocked(store, *image);
    if (recovery.message) messages::Show(prompts, *recovery.message);
    if (!disc::MayWrite(recovery.outcome)) return std::nullopt;
    const auto size = image->Size();
    if (!size) {
        const std::string_view why = messages::LoadString(StringId::HealthSizeUnreadable);
        prompts.Message(FormatString(StringId::HealthImageUnreadable, {imagePath, why}), Icon::Error);
        return std::nullopt;
    }

    // A stop asked for as the last of the scan is read still counts: nothing is written.
    bool stopAsked = false;
    const ProgressCallback watched = [&](const ScanProgress& now) {
        const bool goOn = !progress || progress(now);
        stopAsked = stopAsked || !goOn;
        return goOn;
    };
    ReaderSource<disc::SectorSource> source(*image, *size);
    // A scan that ends early is told once, in repair's words: nothing was written.
    auto found = VerifyHeldImage(imagePath, source, prompts, watched, options.scan, ScanEndMessages::None);
    if (!found) return std::nullopt;

    RepairResult result;
    result.found = std::move(*found);
    const ScanReport& scan = result.found.scan;
    if (scan.outcome == ScanOutcome::Cancelled || (scan.outcome == ScanOutcome::Complete && stopAsked)) {
        prompts.Message(FormatString(StringId::RepairCancelled, {imagePath}), Icon::Information);
        result.outcome = RepairOutcome::Cancelled;
        return result;
    }
    if (scan.outcome == ScanOutcome::ReadFailed) {
        prompts.Message(FormatString(StringId::RepairReadFailed, {imagePath, std::to_string(scan.failedAt / Sector::RawSize)}),
                        Icon::Error);
        result.outcome = RepairOutcome::Refused;
        return result;
    }
    if (scan.outcome == ScanOutcome::OutOfMemory) {
        prompts.Message(FormatString(StringId::RepairOutOfMemory, {imagePath}), Icon::Error);
        result.outcome = RepairOutcome::Refused;
        return result;
    }
    try {
        result.outcome = Decide(store, *image, result, prompts, options);
    } catch (const std::bad_alloc&) {
        prompts.Message(FormatString(StringId::RepairOutOfMemory, {imagePath}), Icon::Error);
        result.outcome = RepairOutcome::Refused;
    }
    return result;
}

std::optional<RepairResult> RepairImage(const std::string& imagePath, messages::Prompts& prompts,
                                        const ProgressCallback& progress, const RepairOptions& options) {
    disc::FileImageStore store(imagePath);
    return RepairImage(store, prompts, progress, options);
}

} // namespace kitloom::health
