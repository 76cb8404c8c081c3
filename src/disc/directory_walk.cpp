#include "disc/directory_walk.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

#include "messages/string_table.h"

namespace kitloom::disc {
namespace {

using messages::FormatString;
using messages::StringId;

// A record opens with its length byte and its extended attribute length byte. The walk
// reads the two as one little-endian number, the record's span (length + 256 x extended
// attribute length), and states every rule in it: a span of 0 ends a block's records, a
// sector continues the directory when its first span is 1 to 256, and the next record
// begins a span further on. On the supported discs the extended attribute length is
// always 0, so the span is just the length; on other bytes, one number for both questions
// (is there a record here, and where does the next one begin) keeps the walk from
// deciding by one length and stepping by another. A sector that begins 00 01 thus still
// continues a directory, as a record of 256 bytes, and one that begins 01 01 does not.
struct RecordHead {
    std::uint8_t length = 0;
    std::uint8_t extendedAttributeLength = 0;
    std::uint32_t Span() const { return length + 256u * extendedAttributeLength; }
};
// When a block's records have run out, the next sector continues the directory only when
// its first span is 1 to this.
constexpr std::uint32_t LongestSpanAfterABlock = 256;

// Where a record begins and how far it reaches.
struct RecordPlace {
    std::uint64_t start = 0;
    std::uint32_t span = 0;
};

bool IsSelfOrParent(std::uint8_t identifierByte) { return identifierByte == 0x00 || identifierByte == 0x01; }

// A key's last component: plain files lose their version suffix (;1), whatever its two
// characters are; identifiers too short to carry one stay whole. A zero byte ends it.
// Not "drop a trailing ;1": keys are the names Kitloom has always given files, so a file
// stored without a suffix keeps its old, cut name (SYSTEM.CNF is SYSTEM.C) and a user's
// `extract` of it, or a script, finds it under the same key as ever.
std::string EntryName(ByteSpan identifier, std::uint8_t fileFlags) {
    constexpr std::size_t VersionSuffixLength = 2;
    std::string name(identifier.begin(), identifier.end());
    if (fileFlags == FileFlag::Plain && name.size() >= VersionSuffixLength) name.resize(name.size() - VersionSuffixLength);
    name.resize(std::min(name.size(), name.find('\0')));
    return name;
}

// Reads go through a one-sector cache: records never leave the user data of the sector
// they start in (the walk checks that), so each read lies within one sector.
class Walk {
public:
    Walk(SectorSource& image, std::vector<DiscFileEntry>& entries, std::vector<std::string>& problems)
        : image(image), entries(entries), problems(problems) {}

    void Run() { Scan(RootDirectoryOffset, std::string(), 0); }

private:
    bool Read(std::uint64_t at, std::span<std::uint8_t> out);
    std::optional<RecordHead> ReadHead(std::uint64_t at);
    std::optional<RecordPlace> NextRecord(std::uint64_t at, const std::string& shownPath);
    bool ReadRecord(const RecordPlace& place, const std::string& shownPath);
    bool MayCatalogue(const RecordPlace& place, const std::string& shownPath);
    void Catalogue(const RecordPlace& place, const std::string& dirPath);
    void Enter(const DiscFileEntry& entry, int depth);
    void Scan(std::uint64_t start, const std::string& dirPath, int depth);

    void Note(std::string what) {
        if (problems.size() < WalkLimit::Problems) problems.push_back(std::move(what));
    }
    void Stop(std::string what) {
        if (!stopped) Note(std::move(what));
        stopped = true;
    }

    SectorSource& image;
    std::vector<DiscFileEntry>& entries;
    std::vector<std::string>& problems;
    std::vector<std::uint64_t> ancestors;   // starts of the directories being walked
    std::vector<std::uint8_t> record;       // the record being catalogued
    std::array<std::uint8_t, Sector::RawSize> cache{};
    std::uint64_t cachedSector = UINT64_MAX;
    std::size_t cachedBytes = 0;            // less than a sector where the image ends inside one
    std::size_t sectorsRead = 0;
    bool stopped = false;
};

bool Walk::Read(std::uint64_t at, std::span<std::uint8_t> out) {
    const std::uint64_t sector = SectorOf(at);
    const std::size_t inner = static_cast<std::size_t>(at % Sector::RawSize);
    if (inner + out.size() > Sector::RawSize) return false;
    if (sector != cachedSector) {
        if (++sectorsRead > WalkLimit::SectorsRead) {
            Stop(FormatString(StringId::WalkTooManySectorReads, {std::to_string(WalkLimit::SectorsRead)}));
            return false;
        }
        cachedBytes = image.ReadAt(SectorOffset(sector), cache);
        cachedSector = sector;
    }
    if (inner + out.size() > cachedBytes) return false;
    std::copy_n(cache.begin() + static_cast<std::ptrdiff_t>(inner), out.size(), out.begin());
    return true;
}

std::optional<RecordHead> Walk::ReadHead(std::uint64_t at) {
    std::array<std::uint8_t, RecordOffset::Body> bytes;
    if (!Read(at, bytes)) return std::nullopt;
    return RecordHead{bytes[RecordOffset::Length], bytes[RecordOffset::ExtendedAttributeLength]};
}

// The record that begins at `at` or, when the block's records have run out there, at the
// start of the next sector; nothing when the directory ends.
std::optional<RecordPlace> Walk::NextRecord(std::uint64_t at, const std::string& shownPath) {
    if ((at - Sector::UserDataOffset) % Sector::RawSize == Sector::UserDataSize) at += Sector::BlockStep;
    auto head = ReadHead(at);
    if (!head) {
        Note(FormatString(StringId::WalkImageEndsInDirectory, {shownPath}));
        return std::nullopt;
    }
    if (head->Span() == 0) {
        // The directory goes on only when the next sector begins with a record. An image
        // that ends here simply ends it.
        at = BlockOffset(SectorOf(at) + 1);
        head = ReadHead(at);
        if (!head || head->Span() == 0 || head->Span() > LongestSpanAfterABlock) return std::nullopt;
    }
    return RecordPlace{at, head->Span()};
}

// The whole record into `record`, when it lies in its block and holds its identifier.
bool Walk::ReadRecord(const RecordPlace& place, const std::string& shownPath) {
    if (place.span < RecordOffset::Identifier || place.start + place.span > UserDataEndOf(place.start)) {
        Note(FormatString(StringId::WalkRecordCrossesBlockEnd, {shownPath}));
        return false;
    }
    record.resize(place.span);
    if (!Read(place.start, record)) {
        Note(FormatString(StringId::WalkImageEndsInDirectory, {shownPath}));
        return false;
    }
    if (RecordOffset::Identifier + record[RecordOffset::IdentifierLength] > place.span) {
        Note(FormatString(StringId::WalkRecordShorterThanIdentifier, {shownPath}));
        return false;
    }
    return true;
}

bool Walk::MayCatalogue(const RecordPlace& place, const std::string& shownPath) {
    if (entries.size() >= WalkLimit::Entries) {
        Stop(FormatString(StringId::WalkTooManyRecords, {std::to_string(WalkLimit::Entries)}));
        return false;
    }
    // An entry keeps its record's place in 32 bits.
    if (place.start + RecordOffset::Body > UINT32_MAX) {
        Note(FormatString(StringId::WalkDirectoryBeyond4GB, {shownPath}));
        return false;
    }
    return true;
}

void Walk::Catalogue(const RecordPlace& place, const std::string& dirPath) {
    const ByteSpan bytes(record);
    DiscFileEntry entry;
    entry.record = DirectoryRecordBody::Parse(bytes.subspan<RecordOffset::Body, BodyOffset::Size>());
    const ByteSpan identifier = bytes.subspan(RecordOffset::Identifier, bytes[RecordOffset::IdentifierLength]);
    entry.path = dirPath + "\\" + EntryName(identifier, entry.record.fileFlags);
    entry.recordOffset = static_cast<std::uint32_t>(place.start + RecordOffset::Body);
    entries.push_back(std::move(entry));
}

// Descends into a subdirectory: flags exactly 2, and not the records of the directory
// itself or its parent.
void Walk::Enter(const DiscFileEntry& entry, int depth) {
    const std::uint8_t identifierLength = record[RecordOffset::IdentifierLength];
    const std::uint8_t firstByte = identifierLength > 0 ? record[RecordOffset::Identifier] : 0;
    if (entry.record.fileFlags != FileFlag::Directory || IsSelfOrParent(firstByte)) return;
    const std::string childPath = entry.path;  // entries may grow and move
    const std::uint64_t childStart = BlockOffset(entry.record.extentLocationLE);
    if (std::find(ancestors.begin(), ancestors.end(), childStart) != ancestors.end()) {
        Note(FormatString(StringId::WalkDirectoryLoops, {childPath}));
    } else if (depth + 1 > WalkLimit::Depth) {
        Note(FormatString(StringId::WalkTooDeep, {std::to_string(WalkLimit::Depth), childPath}));
    } else {
        Scan(childStart, childPath, depth + 1);
    }
}

// A directory's records, from its first block on, until the sectors say it ends; its
// recorded size is not consulted. That is how Kitloom has always walked: the records it
// reads on past a directory's end are catalogued under that directory too, and they
// take part in `ls` and in which copy a key that appears twice finds (see
// IterationOrder in disc_catalogue.cpp). Stopping at the recorded size would change both.
void Walk::Scan(std::uint64_t start, const std::string& dirPath, int depth) {
    const std::string shownPath = dirPath.empty() ? "\\" : dirPath;
    ancestors.push_back(start);
    std::uint64_t at = start;
    while (!stopped) {
        const auto place = NextRecord(at, shownPath);
        if (!place || !ReadRecord(*place, shownPath) || !MayCatalogue(*place, shownPath)) break;
        Catalogue(*place, dirPath);
        at = place->start + place->span;
        Enter(entries.back(), depth);
    }
    ancestors.pop_back();
}

} // namespace

void WalkDirectoryTree(SectorSource& image, std::vector<DiscFileEntry>& entries, std::vector<std::string>& problems) {
    try {
        Walk(image, entries, problems).Run();
    } catch (const std::bad_alloc&) {
        problems.push_back(std::string(messages::LoadString(StringId::WalkOutOfMemory)));
    }
}

} // namespace kitloom::disc
