#pragma once
// Repair: fresh EDC/ECC for the sectors whose codes alone are wrong (CodesRegenerable), so
// that an image other tools patched without renewing them reads clean again. It trusts the
// data: a sector whose data a bad read damaged gets codes that vouch for the damage, which
// only ripping the disc again can undo.
//
// The image is locked for writing from before the scan to after the last write, so what the
// user is asked about is what gets written. The scan is verify's, once over the image; then
// only the sectors to mend are read again, and all of them are written as one change through
// the image's journal, all or nothing. Memory: the sectors to mend, as they are and as they
// will be, at most RepairLimit::MaxBytes of them.
#include <cstdint>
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
};

// Opens the image for writing, rolls back an interrupted change, scans it, asks through
// prompts whether to mend the sectors it can, and mends them. Nothing when the image cannot
// be opened or scanned at all; the reason has gone through prompts, as has every refusal.
std::optional<RepairResult> RepairImage(disc::ImageStore& store, messages::Prompts& prompts,
                                        const ProgressCallback& progress, const RepairOptions& options = {});
// The same for the image file at imagePath.
std::optional<RepairResult> RepairImage(const std::string& imagePath, messages::Prompts& prompts,
                                        const ProgressCallback& progress, const RepairOptions& options = {});

} // namespace kitloom::health
