#include "disc/image_journal.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>

#include "disc/crc_table.h"
#include "disc/file_image_store.h"
#include "messages/string_table.h"

namespace kitloom::disc {
namespace {

using messages::FormatString;
using messages::StringId;

// A journal: header, one piece per range (its place, its length, the original bytes),
// and a CRC-32 of everything before it. Numbers are little-endian. Every range is one whole
// sector at a sector boundary, inside the image, after the range before it: the writer
// writes nothing else and recovery accepts nothing else.
constexpr std::string_view Magic = "KITLOOM-JOURNAL1";
namespace JournalOffset {
constexpr std::size_t Magic = 0, ImageSize = 16, RangeCount = 24;
constexpr std::size_t HeaderSize = 28;
} // namespace JournalOffset
namespace RangeOffset {
constexpr std::size_t ImageOffset = 0, Length = 8;
constexpr std::size_t HeaderSize = 12;
} // namespace RangeOffset
constexpr std::size_t ChecksumSize = 4;
constexpr std::size_t PieceSize = RangeOffset::HeaderSize + Sector::RawSize;
// Journals hold the sectors of one small file; anything near this size is not ours.
constexpr std::uint64_t MaxJournalSize = std::uint64_t{1} << 30;

// No journal of an image is larger than one that holds each of its sectors once, so none is
// read into memory beyond that.
std::uint64_t LargestJournal(std::uint64_t imageSize) {
    return std::min(MaxJournalSize, JournalOffset::HeaderSize + ChecksumSize + imageSize / Sector::RawSize * PieceSize);
}

constexpr CrcTable Crc32Table = ReflectedCrcTable(0xEDB88320u);

// CRC-32 with the usual pre- and post-inversion, so a journal of zero bytes never passes.
class Crc32 {
public:
    void Add(ByteSpan bytes) {
        for (const std::uint8_t byte : bytes) state = CrcStep(Crc32Table, state, byte);
    }
    std::uint32_t Value() const { return ~state; }

private:
    std::uint32_t state = 0xFFFFFFFFu;
};

using messages::Message;

std::string Text(StringId id, std::string_view value) { return FormatString(id, {value}); }

enum class RangeProblem { None, NotOneSector, PastTheEnd, OutOfOrder };

// Whether a range has the one shape a journal may hold; `earliest` is where the range
// before it ended (0 for the first), so that ranges come in order and never overlap.
RangeProblem CheckRange(std::uint64_t offset, std::uint64_t length, std::uint64_t imageSize, std::uint64_t earliest) {
    if (length != Sector::RawSize || offset % Sector::RawSize != 0) return RangeProblem::NotOneSector;
    if (offset > imageSize || imageSize - offset < length) return RangeProblem::PastTheEnd;
    if (offset < earliest) return RangeProblem::OutOfOrder;
    return RangeProblem::None;
}

struct ParsedRange {
    std::uint64_t offset = 0;
    std::size_t at = 0;  // where its bytes lie in the journal
    std::uint32_t length = 0;
};

enum class JournalVerdict {
    Unfinished,  // no checksum: the writer stopped before it touched the image
    OtherImage,  // complete, but recorded for an image of another size
    DoesNotFit,  // complete and for this size, but its ranges are not what the writer writes
    Usable,
};

struct JournalCheck {
    JournalVerdict verdict = JournalVerdict::Unfinished;
    std::string problem;  // why it does not fit, for the message
    std::vector<ParsedRange> ranges;
};

bool Sealed(ByteSpan journal) {
    if (journal.size() < JournalOffset::HeaderSize + ChecksumSize) return false;
    if (!std::equal(Magic.begin(), Magic.end(), journal.begin() + JournalOffset::Magic)) return false;
    const std::size_t end = journal.size() - ChecksumSize;
    Crc32 crc;
    crc.Add(journal.first(end));
    return crc.Value() == ReadLe32(journal, end);
}

// Everything about the journal checked against the image before a byte of it is written back.
JournalCheck CheckJournal(ByteSpan journal, std::uint64_t imageSize) {
    JournalCheck check;
    if (!Sealed(journal)) return check;
    if (ReadLe64(journal, JournalOffset::ImageSize) != imageSize) {
        check.verdict = JournalVerdict::OtherImage;
        return check;
    }
    check.verdict = JournalVerdict::DoesNotFit;
    const std::uint32_t count = ReadLe32(journal, JournalOffset::RangeCount);
    const std::string countText = std::to_string(count);
    const std::size_t end = journal.size() - ChecksumSize;
    std::size_t at = JournalOffset::HeaderSize;
    // Each range takes bytes of the journal, so a count of billions ends with the bytes.
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto refuse = [&](StringId problem) {
            check.problem = Text(problem, std::to_string(i + 1));
            return check;
        };
        if (end - at < RangeOffset::HeaderSize) {
            check.problem = Text(StringId::JournalCountDisagrees, countText);
            return check;
        }
        ParsedRange range;
        range.offset = ReadLe64(journal, at + RangeOffset::ImageOffset);
        range.length = ReadLe32(journal, at + RangeOffset::Length);
        range.at = at + RangeOffset::HeaderSize;
        const std::uint64_t earliest = check.ranges.empty() ? 0 : check.ranges.back().offset + Sector::RawSize;
        const RangeProblem problem = CheckRange(range.offset, range.length, imageSize, earliest);
        switch (problem) {
        case RangeProblem::None: break;
        case RangeProblem::NotOneSector: return refuse(StringId::JournalRangeNotOneSector);
        case RangeProblem::PastTheEnd: return refuse(StringId::JournalRangePastTheEnd);
        case RangeProblem::OutOfOrder: return refuse(StringId::JournalRangeOutOfOrder);
        }
        if (end - range.at < range.length) return refuse(StringId::JournalRangeCutShort);
        check.ranges.push_back(range);
        at = range.at + range.length;
    }
    if (at != end) {
        check.problem = Text(StringId::JournalCountDisagrees, countText);
        return check;
    }
    check.verdict = JournalVerdict::Usable;
    return check;
}

// Puts the journal's bytes back into the image; false when some could not be written.
bool RollBack(SectorSource& image, ByteSpan journal, const std::vector<ParsedRange>& ranges) {
    bool restored = true;
    for (const ParsedRange& range : ranges)
        restored = image.WriteAt(range.offset, journal.subspan(range.at, range.length)) && restored;
    return restored && image.Flush();
}

std::array<std::uint8_t, JournalOffset::HeaderSize> JournalHeader(std::uint64_t imageSize, std::size_t rangeCount) {
    std::array<std::uint8_t, JournalOffset::HeaderSize> header{};
    std::copy(Magic.begin(), Magic.end(), header.begin() + JournalOffset::Magic);
    WriteLe64(header, JournalOffset::ImageSize, imageSize);
    WriteLe32(header, JournalOffset::RangeCount, static_cast<std::uint32_t>(rangeCount));
    return header;
}

std::vector<std::uint8_t> JournalPiece(const ImageChange& change) {
    std::vector<std::uint8_t> piece(RangeOffset::HeaderSize);
    WriteLe64(piece, RangeOffset::ImageOffset, change.offset);
    WriteLe32(piece, RangeOffset::Length, static_cast<std::uint32_t>(change.original.size()));
    piece.insert(piece.end(), change.original.begin(), change.original.end());
    return piece;
}

// Header, pieces and checksum, in that order, so that a journal cut short anywhere fails
// its checksum.
bool AppendJournal(ImageStore& store, std::uint64_t imageSize, const std::vector<ImageChange>& changes) {
    Crc32 crc;
    auto put = [&](ByteSpan piece) {
        if (!store.AppendToJournal(piece)) return false;
        crc.Add(piece);
        return true;
    };
    if (!put(JournalHeader(imageSize, changes.size()))) return false;
    for (const ImageChange& change : changes)
        if (!put(JournalPiece(change))) return false;
    std::array<std::uint8_t, ChecksumSize> checksum{};
    WriteLe32(checksum, 0, crc.Value());
    return put(checksum);
}

// The journal of the originals, complete and on the disk with its folder entry.
messages::Result<void> WriteJournal(ImageStore& store, std::uint64_t imageSize, const std::vector<ImageChange>& changes) {
    if (!store.CreateJournal()) return Message(StringId::JournalNotCreated, {store.JournalPath()});
    // The journal is written in pieces; one that does not fit in memory fails like a full disk.
    bool appended = false;
    try {
        appended = AppendJournal(store, imageSize, changes);
    } catch (const std::bad_alloc&) {
    }
    if (appended && store.FlushJournal() && store.CloseJournal() && store.FlushJournalFolder()) return {};
    store.CloseJournal();
    store.RemoveJournal();
    store.FlushJournalFolder();
    return Message(StringId::JournalNotWritten, {store.JournalPath()});
}

// Writes back the originals; true when they are on the disk.
bool Restore(SectorSource& image, const std::vector<ImageChange>& changes) {
    bool restored = true;
    for (const ImageChange& change : changes) restored = image.WriteAt(change.offset, change.original) && restored;
    return image.Flush() && restored;
}

// After a failed image write: the originals go back, or the journal stays to do it later.
Message Undo(ImageStore& store, SectorSource& image, const std::vector<ImageChange>& changes, Message what) {
    what.Append(" ");
    if (Restore(image, changes) && store.RemoveJournal()) {
        store.FlushJournalFolder();
        return what.Append(StringId::ImageRestored);
    }
    return what.Append(StringId::JournalKeptForUndo, {store.JournalPath()});
}

messages::Result<void> WriteImage(ImageStore& store, SectorSource& image, const std::vector<ImageChange>& changes) {
    auto undo = [&](Message what) { return Undo(store, image, changes, std::move(what)); };
    for (const ImageChange& change : changes)
        if (!image.WriteAt(change.offset, change.replacement)) return undo(Message(StringId::ImageWriteFailed));
    if (!image.Flush()) return undo(Message(StringId::ImageFlushFailed));
    if (!store.RemoveJournal()) return undo(Message(StringId::JournalNotRemoved, {store.JournalPath()}));
    // The image is complete and on the disk; should the removal itself be lost, the next open
    // rolls back to the old image, which is still a whole image.
    store.FlushJournalFolder();
    return {};
}

} // namespace

Recovery RecoverLocked(ImageStore& store, SectorSource& image) {
    if (!store.JournalExists()) return {RecoveryOutcome::NothingToDo, std::nullopt};
    const auto failed = [&] {
        return Recovery{RecoveryOutcome::Failed, Message(StringId::JournalUnusable, {store.JournalPath()})};
    };
    const auto imageSize = image.Size();
    if (!imageSize) return failed();
    const auto journal = store.ReadJournal(LargestJournal(*imageSize));
    if (!journal) return failed();

    const JournalCheck check = CheckJournal(*journal, *imageSize);
    switch (check.verdict) {
    case JournalVerdict::Unfinished:
        // The journal never got its checksum, so the image was never touched.
        if (!store.RemoveJournal()) return failed();
        store.FlushJournalFolder();
        return {RecoveryOutcome::DiscardedIncomplete, std::nullopt};
    case JournalVerdict::OtherImage:
        return {RecoveryOutcome::ForeignJournal, Message(StringId::JournalOfAnotherImage, {store.JournalPath()})};
    case JournalVerdict::DoesNotFit:
        return {RecoveryOutcome::Failed, Message(StringId::JournalDoesNotFit, {check.problem, store.JournalPath()})};
    case JournalVerdict::Usable: break;
    }
    if (!RollBack(image, *journal, check.ranges) || !store.RemoveJournal()) return failed();
    store.FlushJournalFolder();
    return {RecoveryOutcome::RolledBack, Message(StringId::JournalRolledBack, {store.ImagePath()})};
}

Recovery RecoverInterruptedChange(ImageStore& store) {
    if (!store.JournalExists()) return {RecoveryOutcome::NothingToDo, std::nullopt};
    auto image = store.OpenImage(ImageAccess::ReadWrite);
    if (!image) return {RecoveryOutcome::Failed, Message(StringId::JournalImageNotWritable, {store.ImagePath()})};
    if (!image->TryLock(ImageLock::Exclusive))
        return {RecoveryOutcome::InUse, Message(StringId::ImageInUse, {store.ImagePath()})};
    return RecoverLocked(store, *image);
}

Recovery RecoverInterruptedChange(const std::string& imagePath) {
    FileImageStore store(imagePath);
    return RecoverInterruptedChange(store);
}

messages::Result<void> ApplyChanges(ImageStore& store, SectorSource& image, const std::vector<ImageChange>& changes) {
    const auto imageSize = image.Size();
    if (!imageSize) return Message(StringId::ImageSizeUnknown);
    std::uint64_t earliest = 0;
    for (const ImageChange& change : changes) {
        // Recovery would refuse anything else, so nothing else is written.
        if (change.original.size() != change.replacement.size() ||
            CheckRange(change.offset, change.original.size(), *imageSize, earliest) != RangeProblem::None)
            return Message(StringId::ChangeNotWholeSectors);
        earliest = change.offset + Sector::RawSize;
    }
    if (auto journal = WriteJournal(store, *imageSize, changes); !journal) return journal;
    return WriteImage(store, image, changes);
}

} // namespace kitloom::disc
