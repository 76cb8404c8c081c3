// Verify and repair over hostile sector bytes, through the in-memory store. Verify must
// count every sector once (the counts add up to the image's sectors, the partial last one
// included) and tell each bad one by exactly one owner; repair declined must leave the image
// as it was; repair accepted may change only the code bytes of the sectors it planned to
// mend, which then read sound, and a second repair must find nothing to do.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "disc/memory_image_store.h"
#include "disc/raw_image.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/image_input.h"
#include "health/repair_image.h"
#include "health/verify_image.h"

namespace kitloom::fuzz {

namespace {

namespace Sector = disc::Sector;
using health::SectorKind;

// Small chunks, so that even a short image is handed on in several pieces.
const health::ScanOptions Scan{2, 3, std::chrono::milliseconds(1000)};

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "health: %s\n", what);
    std::abort();
}

void CheckVerify(const health::VerifyResult& result) {
    const health::ScanReport& scan = result.scan;
    if (scan.outcome != health::ScanOutcome::Complete) Fail("a scan of memory did not finish");
    if (std::accumulate(scan.kindCounts.begin(), scan.kindCounts.end(), std::uint64_t{0}) != scan.SectorTotal())
        Fail("the counts do not add up to the sectors");
    std::uint64_t damaged = 0, inRuns = 0, next = 0;
    for (std::size_t kind = static_cast<std::size_t>(SectorKind::BadSync); kind < health::SectorKindCount; ++kind)
        damaged += scan.kindCounts[kind];
    if (damaged != scan.badSectors) Fail("bad sectors and the damage counts disagree");
    for (const health::BadRun& run : scan.badRuns) {
        if (run.count == 0 || run.first < next || !run.kinds.Damaged()) Fail("a bad run out of order, empty or sound");
        next = run.first + run.count;
        inRuns += run.count;
    }
    if (next > scan.SectorTotal() || inRuns != scan.badSectors) Fail("the bad runs do not match the bad sectors");
    std::uint64_t grouped = 0;
    for (const health::OwnerGroup& group : result.groups) grouped += group.sectors;
    if (grouped != scan.badSectors) Fail("a bad sector told by no owner or by two");
}

// The bytes of a sector that fresh codes may change: EDC, and for Form 1 the P and Q parity.
bool MayChange(const std::vector<std::uint8_t>& before, std::size_t at) {
    const std::size_t start = at - at % Sector::RawSize;
    const std::size_t within = at % Sector::RawSize;
    const auto form = disc::Mode2FormOf(disc::ConstRawSector(before.data() + start, Sector::RawSize));
    if (!form) return false;
    return within >= (*form == disc::SectorForm::Form1 ? disc::CodeOffset::Form1Edc : disc::CodeOffset::Form2Edc);
}

} // namespace

int FuzzHealth(Bytes input) {
    const std::vector<std::uint8_t> image = ImageFromInput(input);
    {
        disc::MemoryImageStore held(image);
        const auto source = held.OpenImage(disc::ImageAccess::Read);
        const auto verified = health::VerifyHeldImage("memory.bin", *source, {}, Scan);
        if (verified) CheckVerify(*verified);
    }

    health::RepairOptions options;
    options.scan = Scan;
    {
        disc::MemoryImageStore store(image);
        auto plan = health::PlanRepair(store, {}, options);
        const auto declined = plan ? std::optional(plan->Finish(false)) : std::nullopt;
        if (store.Image() != image || store.HasJournal()) Fail("a declined repair changed the image");
        if (declined && declined->outcome == health::RepairOutcome::Repaired) Fail("repaired without a yes");
    }

    disc::MemoryImageStore store(image);
    auto plan = health::PlanRepair(store, {}, options);
    const auto repaired = plan ? std::optional(plan->Finish(true)) : std::nullopt;
    if (store.HasJournal()) Fail("a journal left behind");
    if (!repaired || repaired->outcome != health::RepairOutcome::Repaired) {
        if (store.Image() != image) Fail("the image changed though nothing was repaired");
        return 0;
    }
    const std::vector<std::uint8_t>& after = store.Image();
    if (after.size() != image.size()) Fail("repair changed the image's size");
    std::vector<bool> planned(image.size() / Sector::RawSize);
    for (const health::BadRun& run : repaired->toMend)
        for (std::uint64_t sector = run.first; sector < run.first + run.count; ++sector) {
            if (sector >= planned.size()) Fail("a sector to mend past the end");
            planned[sector] = true;
        }
    for (std::size_t at = 0; at < image.size(); ++at) {
        if (after[at] == image[at]) continue;
        const std::size_t sector = at / Sector::RawSize;
        if (sector >= planned.size() || !planned[sector] || !MayChange(image, at)) Fail("repair changed a byte it must not");
    }
    for (std::size_t sector = 0; sector < planned.size(); ++sector)
        if (planned[sector] && health::ClassifySector(disc::ConstRawSector(after.data() + sector * Sector::RawSize, Sector::RawSize),
                                                      sector) != SectorKind::CodesMatch)
            Fail("a mended sector is not sound");

    disc::MemoryImageStore again(after);
    auto second = health::PlanRepair(again, {}, options);
    if (!second || second->Question() || second->Finish(true).outcome != health::RepairOutcome::NothingToDo)
        Fail("a second repair found work to do");
    return 0;
}

} // namespace kitloom::fuzz
