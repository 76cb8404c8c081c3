/*
 * Maps each sector of an image to an owner, so that bad sectors can be reported by owner. The
 * owners are the system area, the volume descriptors, a catalogue file or directory, and the rest.
 * VolumeDescriptorsEnd finds where the descriptor sectors stop. SectorOwners takes that end and,
 * optionally, the catalogue entries. It puts each entry's extent into inTree when the entry's
 * record lies in a directory reached from the root, and into readOn otherwise. Finish turns each
 * table into sorted pieces. OwnerOf then gives a sector's owner and how far that answer holds,
 * which lets GroupByOwner move through runs one piece at a time instead of one sector at a time.
 */
#include "health/sector_owners.h"

#include <algorithm>
#include <array>
#include <map>
#include <iterator>
#include <optional>
#include <set>
#include <unordered_map>

namespace kitloom::health {
namespace {

namespace Sector = disc::Sector;

// These are the indexes of the three owners that FixedOwners always puts first; catalogue owners
// are appended after them.
constexpr std::uint32_t SystemAreaOwner = 0, VolumeDescriptorsOwner = 1, RestOwner = 2;

// The last fixed owner is Unnamed when there is no catalogue and Outside when there is one.
std::vector<SectorOwner> FixedOwners(OwnerKind rest) {
    return {{OwnerKind::SystemArea, {}}, {OwnerKind::VolumeDescriptors, {}}, {rest, {}}};
}

// The owner an entry names, or nothing for a parent record ("\x01"), whose directory has an
// entry of its own. The catalogue keeps a directory's own record ("\x00") as the directory's
// key followed by a backslash.
std::optional<SectorOwner> OwnerNamedBy(const disc::DiscFileEntry& entry) {
    const std::string& path = entry.path;
    // When there is no backslash, rfind gives npos, and npos + 1 wraps to 0, so the whole path
    // becomes the name.
    const std::string_view name = std::string_view(path).substr(path.rfind('\\') + 1);
    if (name == "\x01") return std::nullopt;
    if (name.empty()) {
        // Drops the trailing backslash; the root's own record leaves an empty key, which becomes
        // "\".
        const std::string key = path.substr(0, path.size() - 1);
        return SectorOwner{OwnerKind::Directory, key.empty() ? std::string("\\") : key};
    }
    if ((entry.record.fileFlags & disc::FileFlag::Directory) != 0) return SectorOwner{OwnerKind::Directory, path};
    return SectorOwner{OwnerKind::File, path};
}

// Used only to order entries parents-first.
std::size_t Depth(const std::string& path) { return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')); }

// The key of the directory whose records hold this entry.
std::string ContainerOf(const std::string& path) {
    const std::string container = path.substr(0, path.rfind('\\'));
    return container.empty() ? std::string("\\") : container;
}

} // namespace

std::uint64_t VolumeDescriptorsEnd(disc::SectorSource& source) {
    namespace Descriptor = disc::VolumeDescriptor;
    // A failed Size counts as zero sectors, so the loop never runs and the end stays at the system
    // area's end.
    const std::uint64_t sectors = source.Size().value_or(0) / Sector::RawSize;
    const std::uint64_t last = std::min<std::uint64_t>(sectors, disc::SystemAreaSectors + MaxVolumeDescriptors);
    std::uint64_t end = disc::SystemAreaSectors;
    // Looks at no more than MaxVolumeDescriptors sectors. It stops at a short read, at the first
    // sector without the standard id, or just after a terminator, which is itself counted. For
    // example, a descriptor at 16 and a terminator at 17 give an end of 18.
    for (std::uint64_t sector = disc::SystemAreaSectors; sector < last; ++sector) {
        // Only the bytes up to the end of the standard id are read.
        std::array<std::uint8_t, Descriptor::StandardIdOffset + Descriptor::StandardId.size()> head{};
        if (source.ReadAt(disc::BlockOffset(sector), head) != head.size()) break;
        if (!std::equal(Descriptor::StandardId.begin(), Descriptor::StandardId.end(), head.begin() + Descriptor::StandardIdOffset))
            break;
        end = sector + 1;
        if (head[Descriptor::TypeOffset] == Descriptor::TerminatorType) break;
    }
    return end;
}

// Clamping to the end of the system area keeps the descriptor range in OwnerOf from starting
// before it.
SectorOwners::SectorOwners(std::uint64_t volumeDescriptorsEnd)
    : volumeDescriptorsEnd(std::max(volumeDescriptorsEnd, std::uint64_t{disc::SystemAreaSectors})), named(false),
      owners(FixedOwners(OwnerKind::Unnamed)) {}

SectorOwners::SectorOwners(std::uint64_t volumeDescriptorsEnd, std::span<const disc::DiscFileEntry* const> entries)
    : volumeDescriptorsEnd(std::max(volumeDescriptorsEnd, std::uint64_t{disc::SystemAreaSectors})), named(true),
      owners(FixedOwners(OwnerKind::Outside)) {
    // Parents before children, so a directory's sectors are known before its entries are placed.
    std::vector<const disc::DiscFileEntry*> byDepth(entries.begin(), entries.end());
    // A stable sort keeps catalogue order within each depth. That order is the order in which
    // extents are added, and Finish uses it to settle overlaps.
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto* a, const auto* b) { return Depth(a->path) < Depth(b->path); });

    // The sectors of each directory reached from the root, by key. The walk starts at the
    // root's sector; its own record there gives its length.
    std::map<std::string, std::vector<std::pair<std::uint64_t, std::uint64_t>>> directorySectors;
    std::uint64_t rootBlocks = 1;
    // Only an entry whose path is the root and whose record lies in the root directory sector
    // gives the root's length. A zero length still counts as one block.
    for (const disc::DiscFileEntry* entry : entries)
        if (entry->path == "\\" && disc::SectorOf(entry->recordOffset) == disc::RootDirectorySector)
            rootBlocks = std::max<std::uint64_t>(1, disc::BlocksFor(entry->record.dataLengthLE));
    directorySectors["\\"].emplace_back(disc::RootDirectorySector, disc::RootDirectorySector + rootBlocks);

    // A directory is met twice (its record in its parent and its own record): one owner.
    std::map<std::pair<OwnerKind, std::string>, std::uint32_t> known;
    for (const disc::DiscFileEntry* entry : byDepth) {
        const auto owner = OwnerNamedBy(*entry);
        if (!owner) continue;
        const std::uint64_t first = entry->record.extentLocationLE;
        const std::uint64_t end = first + disc::BlocksFor(entry->record.dataLengthLE);
        const std::uint64_t recordSector = disc::SectorOf(entry->recordOffset);
        // operator[] gives an empty list for a container that was never reached, so entries below
        // an unreached directory are never reached and never extend directorySectors.
        const auto& holder = directorySectors[ContainerOf(entry->path)];
        const bool reached = std::any_of(holder.begin(), holder.end(), [&](const auto& sectors) {
            return recordSector >= sectors.first && recordSector < sectors.second;
        });
        // Only a directory's record in its parent adds sectors to it, never its own record.
        if (reached && owner->kind == OwnerKind::Directory && entry->path == owner->key && end > first)
            directorySectors[owner->key].emplace_back(first, end);
        // A zero-length extent gets no owner and no table entry.
        if (end == first) continue;
        // The key is kind plus path, so both records of one directory share one owner index.
        const auto [found, added] = known.try_emplace({owner->kind, owner->key}, static_cast<std::uint32_t>(owners.size()));
        if (added) owners.push_back(*owner);
        (reached ? inTree : readOn).Add(first, end, found->second);
    }
    // Both tables must be finished before any OwnerOf call, because Lookup reads only the pieces.
    inTree.Finish();
    readOn.Finish();
}

void SectorOwners::ExtentTable::Add(std::uint64_t first, std::uint64_t end, std::uint32_t owner) {
    extents.push_back({first, end, owner});
}

// Example: A [10,20) is added, then B [15,18). The pieces become (10,A), (15,B), (18,A) and
// (20,none), so B wins inside A because it starts later.
void SectorOwners::ExtentTable::Finish() {
    // A sweep over every start and end: at each such sector the winner is the extent among
    // those covering it that comes last in (first sector, order added).
    std::stable_sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.first < b.first; });
    struct Event {
        std::uint64_t at;
        bool starts;
        std::uint32_t extent;
    };
    std::vector<Event> events;
    events.reserve(2 * extents.size());
    for (std::size_t i = 0; i < extents.size(); ++i) {
        events.push_back({extents[i].first, true, static_cast<std::uint32_t>(i)});
        events.push_back({extents[i].end, false, static_cast<std::uint32_t>(i)});
    }
    // Every event at the same sector is applied before the owner is read, so an extent ending
    // where another starts leaves no gap.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
    std::set<std::uint32_t> covering;
    pieces.clear();
    for (std::size_t i = 0; i < events.size();) {
        const std::uint64_t at = events[i].at;
        for (; i < events.size() && events[i].at == at; ++i) {
            if (events[i].starts)
                covering.insert(events[i].extent);
            else
                covering.erase(events[i].extent);
        }
        // covering holds indexes into the sorted extents, and the highest index is the last by
        // (first sector, order added).
        const std::uint32_t owner = covering.empty() ? NoOwner : extents[*covering.rbegin()].owner;
        // A piece is added only where the owner changes. A leading stretch with no owner is not
        // stored, because Lookup before the first piece already gives NoOwner.
        if (pieces.empty() ? owner != NoOwner : pieces.back().owner != owner) pieces.push_back({at, owner});
    }
    extents.clear();
    extents.shrink_to_fit();
}

// Finds the last piece starting at or before the sector, and returns where the next piece starts,
// or UINT64_MAX, as the bound of the answer. With the pieces above, sector 16 gives (B, 18),
// sector 5 gives (none, 10) and sector 25 gives (none, UINT64_MAX).
std::pair<std::uint32_t, std::uint64_t> SectorOwners::ExtentTable::Lookup(std::uint64_t sector) const {
    const auto after = std::upper_bound(pieces.begin(), pieces.end(), sector,
                                        [](std::uint64_t s, const Piece& piece) { return s < piece.first; });
    const std::uint64_t nextStart = after == pieces.end() ? UINT64_MAX : after->first;
    if (after == pieces.begin()) return {NoOwner, nextStart};
    return {std::prev(after)->owner, nextStart};
}

// The system area and the descriptors come first. Without a catalogue, everything else belongs to
// the rest owner. With one, inTree wins and readOn is consulted only where inTree has no owner.
SectorOwners::Answer SectorOwners::OwnerOf(std::uint64_t sector) const {
    if (sector < disc::SystemAreaSectors) return {&owners[SystemAreaOwner], disc::SystemAreaSectors};
    if (sector < volumeDescriptorsEnd) return {&owners[VolumeDescriptorsOwner], volumeDescriptorsEnd};
    if (!named) return {&owners[RestOwner], UINT64_MAX};
    const auto [owner, until] = inTree.Lookup(sector);
    if (owner != ExtentTable::NoOwner) return {&owners[owner], until};
    const auto [readOnOwner, readOnUntil] = readOn.Lookup(sector);
    // Either table can change the answer at its next start, so the smaller of the two bounds
    // holds.
    return {&owners[readOnOwner != ExtentTable::NoOwner ? readOnOwner : RestOwner], std::min(until, readOnUntil)};
}

// Groups are keyed by owner address, which is stable while the const SectorOwners lives. They
// appear in the order their owners are first met. For example, a run 100-104 where X owns 100-101
// and Y owns 102-104 gives X (100,101) and Y (102,104).
std::vector<OwnerGroup> GroupByOwner(std::span<const BadRun> runs, const SectorOwners& owners) {
    std::vector<OwnerGroup> groups;
    std::unordered_map<const SectorOwner*, std::size_t> groupOf;
    for (const BadRun& run : runs) {
        const std::uint64_t end = run.first + run.count;
        for (std::uint64_t sector = run.first; sector < end;) {
            const auto answer = owners.OwnerOf(sector);
            const std::uint64_t stop = std::min(end, answer.sameUntil);
            const auto [found, added] = groupOf.try_emplace(answer.owner, groups.size());
            if (added) groups.push_back({*answer.owner, 0, sector, sector, {}});
            OwnerGroup& group = groups[found->second];
            // When the new stretch directly follows the group's last range, that range is
            // extended. So adjacent runs, or a run cut only at piece boundaries, give one range.
            if (group.sectors != 0 && group.ranges.back().second + 1 == sector)
                group.ranges.back().second = stop - 1;
            else
                group.ranges.emplace_back(sector, stop - 1);
            group.sectors += stop - sector;
            group.last = stop - 1;
            sector = stop;
        }
    }
    return groups;
}

} // namespace kitloom::health
