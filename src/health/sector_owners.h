#pragma once
// Which part of the disc a sector belongs to, so that a bad sector can be told by the file
// it damages: sectors 0-15 are the system area; from 16 up to and including the volume
// descriptor set terminator, the volume descriptors; then each catalogue entry owns its
// extent (its size rounded up to whole sectors), a directory's as "directory KEY"; the
// rest (path tables, gaps, padding) lies outside any file.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "disc/directory_record.h"
#include "health/image_scan.h"

namespace kitloom::health {

enum class OwnerKind : std::uint8_t {
    SystemArea,
    VolumeDescriptors,
    File,
    Directory,
    Outside,
    Unnamed,  // the catalogue could not be read, so no file can be named
};

struct SectorOwner {
    OwnerKind kind = OwnerKind::Outside;
    std::string key;  // the catalogue key of a file or directory ("\" for the root)
    bool operator==(const SectorOwner&) const = default;
};

// Real discs have two or three volume descriptors; the search for the terminator stops here.
constexpr std::uint64_t MaxVolumeDescriptors = 64;

// One past the last volume descriptor: the terminator (type 255, "CD001") found from sector
// 16 on, or, without one, the end of the unbroken run of sectors that say "CD001". 16 when
// sector 16 is no volume descriptor.
std::uint64_t VolumeDescriptorsEnd(disc::SectorSource& source);

class SectorOwners {
public:
    // Without a catalogue: only the system area and the volume descriptors can be named.
    explicit SectorOwners(std::uint64_t volumeDescriptorsEnd);
    // With the catalogue's entries. The catalogue reads on past the end of a directory
    // while the next sector begins with a record, so it also lists the records of the
    // directory stored next under this one's name; an entry whose record does not lie in
    // its own directory (reached from the root) names a sector only when no other does.
    // Where extents overlap (only a damaged or crafted directory does that), the one that
    // starts last wins.
    SectorOwners(std::uint64_t volumeDescriptorsEnd, std::span<const disc::DiscFileEntry* const> entries);

    struct Answer {
        const SectorOwner* owner;
        std::uint64_t sameUntil;  // the answer holds for every sector before this one
    };
    Answer OwnerOf(std::uint64_t sector) const;

private:
    // Sectors claimed by entries; where claims overlap, the one that starts last wins (of two
    // that start together, the one added last). Finish flattens the claims into pieces that
    // each have one owner, so a lookup is one binary search however the extents nest.
    class ExtentTable {
    public:
        void Add(std::uint64_t first, std::uint64_t end, std::uint32_t owner);
        void Finish();
        // The owner of `sector` (NoOwner for none) and the first sector where that may change.
        std::pair<std::uint32_t, std::uint64_t> Lookup(std::uint64_t sector) const;
        static constexpr std::uint32_t NoOwner = UINT32_MAX;

    private:
        struct Extent {
            std::uint64_t first = 0;
            std::uint64_t end = 0;
            std::uint32_t owner = 0;
        };
        struct Piece {
            std::uint64_t first = 0;  // the owner holds from here to the next piece's first sector
            std::uint32_t owner = NoOwner;
        };
        std::vector<Extent> extents;  // until Finish
        std::vector<Piece> pieces;    // sorted by first sector, no two neighbours with one owner
    };

    std::uint64_t volumeDescriptorsEnd;
    bool named;
    std::vector<SectorOwner> owners;  // 0 system area, 1 volume descriptors, 2 outside or unnamed, then entries
    ExtentTable inTree;
    ExtentTable readOn;
};

// Bad sectors gathered by owner, in the order their first bad sector comes.
struct OwnerGroup {
    SectorOwner owner;
    std::uint64_t sectors = 0;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    // Each unbroken run of the owner's bad sectors, first and last, in image order.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
};
std::vector<OwnerGroup> GroupByOwner(std::span<const BadRun> runs, const SectorOwners& owners);

} // namespace kitloom::health
