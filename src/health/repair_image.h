#pragma once
// Repair: fresh EDC/ECC for the sectors whose codes alone are wrong (CodesRegenerable), so
// that an image other tools patched without renewing them reads clean again. It trusts the
// data: a sector whose data a bad read damaged gets codes that vouch for the damage, which
// only ripping the disc again can undo.
//
// The image is locked for writing from before the scan to after the last write, so what the
// user is asked about is what gets written. The scan is verify's, once over the image; then
// only the sectors to mend are read again, and all of them are written as one change through
// the image's journal, all or nothing. The question between the scan and the writes is the
// shell's to ask: RepairPlan::Scan plans, RepairPlan::Finish takes the answer. Memory:
// the sectors to mend, as they are and as they will be, at most RepairLimit::MaxBytes of them.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/image_store.h"
#include "health/verify_image.h"

namespace kitloom::health {

namespace RepairLimit {
constexpr std::uint64_t MaxBytes = std::uint64_t{64} << 20;
constexpr std::uint64_t MaxSectors = MaxBytes / disc::Sector::RawSize;  // 28532
} // namespace RepairLimit

struct RepairOptions {
    ScanOptions scan;
    std::uint64_t maxSectors = RepairLimit::MaxSectors;
};

enum class RepairOutcome {
    Repaired,
    NothingToDo,  // no sector repair can mend
    Declined,     // the user answered No
    Cancelled,    // through the progress callback
    Refused,      // the scan did not finish, too many sectors, the image changed, a write failed
};

// Every outcome but Repaired leaves the image as it was (or, when even putting it back
// failed, with its journal for the next open to roll back).
constexpr bool RepairSucceeded(RepairOutcome outcome) {
    return outcome == RepairOutcome::Repaired || outcome == RepairOutcome::NothingToDo;
}

struct RepairResult {
    RepairOutcome outcome = RepairOutcome::Refused;
    VerifyResult found;                  // the image as the scan found it, before any write
    std::vector<BadRun> toMend;          // the sectors fresh codes mend, in image order
    std::uint64_t sectorsToMend = 0;
    std::vector<OwnerGroup> mendGroups;  // the same by owner
    std::vector<OwnerGroup> leftGroups;  // the other bad sectors by owner, left as they are
    std::uint64_t sectorsLeft = 0;
    // Why the repair was cancelled or refused, told before the summary, once and in repair's
    // own words (nothing was written); nothing for the other outcomes.
    std::optional<messages::Message> why;
};

// A repair in steps, each the shell's to run: the image opened (its notices shown before the
// scan), the scan and the plan, the question, the writes. The image stays open and locked
// exclusively from the opening until the plan is finished or dropped, so what the user is
// asked about is what gets written. Dropping it writes nothing.
class RepairPlan {
public:
    RepairPlan(RepairPlan&&) noexcept;
    RepairPlan& operator=(RepairPlan&&) noexcept;
    ~RepairPlan();

    // What opening the image had to tell (an interrupted change rolled back), in order.
    const std::vector<messages::Message>& Notices() const { return result.found.notices; }
    // Reads every sector and plans what to mend. An error when the image is no raw image
    // at all; a scan that ends early settles the outcome (cancelled, refused).
    messages::Result<void> Scan(const ProgressCallback& progress, const RepairOptions& options = {});
    // The image as the scan found it, what to mend and what to leave; its outcome is final
    // unless there is a question.
    const RepairResult& Result() const { return result; }
    // What repair will write and whether to go on; nothing when the scan settled the outcome
    // (nothing to mend, cancelled, refused).
    std::optional<messages::Message> Question() const;
    // The answer to the question: true mends, all or nothing; false leaves the image as it is.
    // Without a question the result stays as it was. The image is closed either way.
    RepairResult Finish(bool mend);

private:
    friend messages::Result<RepairPlan> OpenToRepair(disc::ImageStore&);
    friend messages::Result<RepairPlan> OpenToRepair(const std::string&);
    RepairPlan();

    std::unique_ptr<disc::ImageStore> ownStore;  // the image file's, when opened by path
    disc::ImageStore* store = nullptr;
    std::unique_ptr<disc::SectorSource> image;
    RepairResult result;
    bool asks = false;
};

// Opens the image for writing, takes the exclusive lock and rolls back an interrupted change.
// An error, after the notices of the opening, when the image cannot be opened so.
messages::Result<RepairPlan> OpenToRepair(disc::ImageStore& store);
// The same for the image file at imagePath.
messages::Result<RepairPlan> OpenToRepair(const std::string& imagePath);

// The opening and the scan at once: an error, after the notices of the opening, when the
// image cannot be opened or scanned at all.
messages::Result<RepairPlan> PlanRepair(disc::ImageStore& store, const ProgressCallback& progress,
                                        const RepairOptions& options = {});

} // namespace kitloom::health
