/*
 * Repairs an image by regenerating the codes of damaged sectors that a scan finds can be mended. A
 * RepairPlan is used in order. OpenToRepair opens the image for change, and Scan verifies it and
 * plans which sectors to mend. Question gives the question to ask only when there is something to
 * write. Finish writes the mended sectors or records the refusal, then lets the image go. A step
 * that cannot go on records an outcome and a reason in the result and releases the image.
 * PlanRepair runs the opening and the scan together.
 */
#include "health/repair_image.h"

#include <algorithm>
#include <new>

#include "disc/edc_ecc.h"
#include "disc/file_image_store.h"
#include "disc/image_journal.h"
#include "disc/opened_image.h"
#include "disc/sector_runs.h"
#include "health/repair_report.h"
#include "messages/string_table.h"

namespace kitloom::health {
namespace {

namespace Sector = disc::Sector;
using messages::Icon;
using messages::Message;
using messages::StringId;

// Which bad sectors fresh codes mend and which stay as they are, each by owner.
void Plan(RepairResult& result) {
    // Sectors that stay bad; they are kept only to group them by owner.
    std::vector<BadRun> left;
    for (const BadRun& run : result.found.scan.badRuns) {
        // Runs are split into sectors because CodesRegenerable decides per sector, and AddRun
        // joins neighbours again. Example: run {10, 5} with sectors 12 and 13 mendable gives {12,
        // 2} to mend and {10, 2}, {14, 1} left.
        for (std::uint64_t sector = run.first; sector < run.first + run.count; ++sector) {
            const bool mend = CodesRegenerable(run.kinds, sector);
            AddRun(mend ? result.toMend : left, {sector, 1, run.kinds});
            ++(mend ? result.sectorsToMend : result.sectorsLeft);
        }
    }
    result.mendGroups = GroupByOwner(result.toMend, result.found.owners);
    result.leftGroups = GroupByOwner(left, result.found.owners);
}

// Each sector to mend as it is and as it will be; why not, when one cannot be read or is not
// what the scan found.
messages::Result<std::vector<disc::ImageChange>> MendedSectors(disc::SectorSource& image, const RepairResult& result,
                                                                const std::string& imagePath) {
    std::vector<disc::ImageChange> changes;
    // One change per sector to mend.
    changes.reserve(static_cast<std::size_t>(result.sectorsToMend));
    std::optional<std::uint64_t> changed;
    for (const BadRun& run : result.toMend) {
        const disc::RunReadEnd end = disc::ReadSectorRun(
            image, run.first, run.count, Sector::RawSize, [&](std::uint64_t first, std::span<const std::uint8_t> piece) {
                for (std::size_t at = 0; at < piece.size(); at += Sector::RawSize) {
                    const std::uint64_t sector = first + at / Sector::RawSize;
                    const auto bytes = piece.subspan(at, Sector::RawSize);
                    // original and replacement start as the same bytes; only the replacement gets
                    // new codes.
                    disc::ImageChange change{disc::SectorOffset(sector), {bytes.begin(), bytes.end()},
                                             {bytes.begin(), bytes.end()}};
                    const disc::RawSector mended(change.replacement.data(), Sector::RawSize);
                    // Fresh EDC, and P and Q for Form 1: not one byte before them changes.
                    disc::RegenerateSectorCodes(mended);
                    // The image has been locked since the scan, but a program that is not
                    // Kitloom may still have written to it.
                    if (ClassifySector(disc::ConstRawSector(change.original.data(), Sector::RawSize), sector) != run.kinds ||
                        ClassifySector(mended, sector) != SectorKind::CodesMatch) {
                        changed = sector;
                        return false;
                    }
                    changes.push_back(std::move(change));
                }
                return true;
            });
        // Both ReadFailed and Stopped return before any write, and the changes gathered so far are
        // dropped.
        if (end.how == disc::RunRead::ReadFailed)
            return Message(StringId::RepairReadFailed, {imagePath, std::to_string(end.pieceStart)}, Icon::Error);
        if (end.how == disc::RunRead::Stopped)
            return Message(StringId::RepairImageChanged, {std::to_string(*changed), imagePath}, Icon::Error);
    }
    return changes;
}

// Why the writes did not happen; nothing once they all did.
std::optional<Message> Mend(disc::ImageStore& store, disc::SectorSource& image, const RepairResult& result) {
    const std::string& imagePath = store.ImagePath();
    auto changes = MendedSectors(image, result, imagePath);
    // Only the error's first message is kept as the reason.
    if (!changes) return changes.error().Messages().front();
    if (auto applied = disc::ApplyChanges(store, image, *changes); !applied) {
        Message failure(StringId::WriteError, {imagePath}, Icon::Error);
        // Each reason from ApplyChanges goes on its own line under the write error.
        for (const Message& why : applied.error().Messages()) failure.Append("\n").Append(why);
        return failure;
    }
    // A failed close counts as a write error too.
    if (!image.Close()) return Message(StringId::WriteError, {imagePath}, Icon::Error);
    return std::nullopt;
}

// The repair ends without writing (or with the image put back as it was), and says why.
void Stop(RepairResult& result, RepairOutcome outcome, Message why) {
    result.outcome = outcome;
    result.why = std::move(why);
}

} // namespace

RepairPlan::RepairPlan() = default;
RepairPlan::RepairPlan(RepairPlan&&) noexcept = default;
RepairPlan& RepairPlan::operator=(RepairPlan&&) noexcept = default;
RepairPlan::~RepairPlan() = default;

// Only a plan whose scan found sectors to mend within the limit asks a question.
std::optional<Message> RepairPlan::Question() const {
    if (!asks) return std::nullopt;
    return RepairQuestion(result, store->ImagePath());
}

// asks is cleared first, so the mend is attempted at most once.
RepairResult RepairPlan::Finish(bool mend) {
    if (asks) {
        asks = false;
        if (!mend) {
            result.outcome = RepairOutcome::Declined;
        } else {
            std::optional<Message> why;
            // Running out of memory while building the changes becomes a refusal with its own
            // message instead of an exception.
            try {
                why = Mend(*store, *image, result);
            } catch (const std::bad_alloc&) {
                why = Message(StringId::RepairOutOfMemory, {store->ImagePath()}, Icon::Error);
            }
            if (why)
                Stop(result, RepairOutcome::Refused, std::move(*why));
            else
                result.outcome = RepairOutcome::Repaired;
        }
    }
    // The image is released whatever happened, and result is moved out to the caller.
    image.reset();
    return std::move(result);
}

messages::Result<RepairPlan> OpenToRepair(disc::ImageStore& store) {
    const std::string& imagePath = store.ImagePath();
    // The disc layer's OpenForChange reports the step at which opening stopped, and what recovery
    // had to say.
    auto opened = disc::OpenForChange(store);
    if (!opened) {
        disc::OpenFailure& failure = opened.error();
        const auto why = [&]() -> Message {
            // Open, and Recover without a message of its own, both fall back to the not-writable
            // reason.
            switch (failure.step) {
            case disc::OpenStep::Open: break;
            case disc::OpenStep::Lock: return Message(StringId::ImageInUse, {imagePath}, Icon::Error);
            case disc::OpenStep::Recover:
                if (failure.message) return *failure.message;
                break;
            case disc::OpenStep::Size:
                return Message(StringId::HealthImageUnreadable,
                               {imagePath, messages::LoadStdString(StringId::HealthSizeUnreadable)}, Icon::Error);
            }
            return WhyNotOpened(imagePath, StringId::RepairNotWritable);
        }();
        // Recovery's notices come before the reason.
        return NoticesThen(std::move(failure.notices), why);
    }
    RepairPlan plan;
    plan.store = &store;
    plan.image = std::move(opened->image);
    plan.result.found.notices = std::move(opened->notices);
    return plan;
}

messages::Result<RepairPlan> OpenToRepair(const std::string& imagePath) {
    // The plan keeps this store, so plan.store stays valid as long as the plan. Moving the
    // unique_ptr does not move the store object.
    auto store = std::make_unique<disc::FileImageStore>(imagePath);
    auto plan = OpenToRepair(*store);
    if (plan) plan->ownStore = std::move(store);
    return plan;
}

messages::Result<void> RepairPlan::Scan(const ProgressCallback& progress, const RepairOptions& options) {
    const std::string& imagePath = store->ImagePath();
    // A stop asked for as the last of the scan is read still counts: nothing is written.
    bool stopAsked = false;
    // ScanImage ignores the answer to its final progress call, so a false there would leave the
    // outcome Complete; watched records it anyway.
    const ProgressCallback watched = [&](const ScanProgress& now) {
        const bool goOn = !progress || progress(now);
        stopAsked = stopAsked || !goOn;
        return goOn;
    };
    // A failed verify releases the image and passes its error up.
    auto found = VerifyHeldImage(imagePath, *image, watched, options.scan);
    if (!found) {
        image.reset();
        return std::move(found.error());
    }
    // The opening's notices survive the replacement of result.found.
    std::vector<Message> notices = std::move(result.found.notices);
    result.found = std::move(*found);
    result.found.notices = std::move(notices);
    const ScanReport& scan = result.found.scan;
    // A scan that ends early is told once, in repair's words: nothing was written.
    if (scan.outcome == ScanOutcome::Cancelled || (scan.outcome == ScanOutcome::Complete && stopAsked)) {
        Stop(result, RepairOutcome::Cancelled, Message(StringId::RepairCancelled, {imagePath}, Icon::Information));
    } else if (scan.outcome == ScanOutcome::ReadFailed) {
        // failedAt is a byte offset; dividing by the raw sector size gives the sector, so 5 whole
        // sectors plus 100 bytes gives sector 5.
        Stop(result, RepairOutcome::Refused,
             Message(StringId::RepairReadFailed, {imagePath, std::to_string(scan.failedAt / Sector::RawSize)}, Icon::Error));
    } else if (scan.outcome == ScanOutcome::OutOfMemory) {
        Stop(result, RepairOutcome::Refused, Message(StringId::RepairOutOfMemory, {imagePath}, Icon::Error));
    } else {
        try {
            Plan(result);
            if (result.sectorsToMend == 0) {
                result.outcome = RepairOutcome::NothingToDo;
            } else if (result.sectorsToMend > options.maxSectors) {
                Stop(result, RepairOutcome::Refused,
                     Message(StringId::RepairTooMany,
                             {imagePath, SectorCount(result.sectorsToMend), SectorCount(options.maxSectors)}, Icon::Error));
            } else {
                asks = true;
            }
        } catch (const std::bad_alloc&) {
            Stop(result, RepairOutcome::Refused, Message(StringId::RepairOutOfMemory, {imagePath}, Icon::Error));
        }
    }
    // Only a plan that will ask keeps the image open for Finish.
    if (!asks) image.reset();
    return {};
}

messages::Result<RepairPlan> PlanRepair(disc::ImageStore& store, const ProgressCallback& progress,
                                        const RepairOptions& options) {
    auto plan = OpenToRepair(store);
    if (!plan) return plan;
    // Scan returns an error only when verification fails; the opening's notices then go in front
    // of it.
    if (auto scanned = plan->Scan(progress, options); !scanned)
        return NoticesThen(plan->Notices(), std::move(scanned.error()));
    return plan;
}

} // namespace kitloom::health
