#include "disc/image_journal.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "disc/crc_table.h"
#include "disc/file_image_store.h"
#include "platform/string_table.h"

namespace kitloom::disc {
namespace {

using platform::FormatString;
using platform::StringId;

// A journal: header, one piece per range (its place, its length, the original bytes),
// and a CRC-32 of everything before it. Numbers are little-endian.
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
// Journals hold the sectors of one small file; anything near this size is not ours.
constexpr std::uint64_t MaxJournalSize = std::uint64_t{1} << 30;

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

std::string Text(StringId id, std::string_view value) { return FormatString(id, {value}); }

struct ParsedRange {
    std::uint64_t offset = 0;
    std::size_t at = 0;  // where its bytes lie in the journal
    std::uint32_t length = 0;
};

enum class JournalState { Complete, Incomplete };

JournalState Parse(ByteSpan journal, std::uint64_t& imageSize, std::vector<ParsedRange>& ranges) {
    if (journal.size() < JournalOffset::HeaderSize + ChecksumSize) return JournalState::Incomplete;
    if (!std::equal(Magic.begin(), Magic.end(), journal.begin() + JournalOffset::Magic)) return JournalState::Incomplete;
    const std::size_t end = journal.size() - ChecksumSize;
    Crc32 crc;
    crc.Add(journal.first(end));
    if (crc.Value() != ReadLe32(journal, end)) return JournalState::Incomplete;
    imageSize = ReadLe64(journal, JournalOffset::ImageSize);
    const std::uint32_t count = ReadLe32(journal, JournalOffset::RangeCount);
    std::size_t at = JournalOffset::HeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (end - at < RangeOffset::HeaderSize) return JournalState::Incomplete;
        ParsedRange range;
        range.offset = ReadLe64(journal, at + RangeOffset::ImageOffset);
        range.length = ReadLe32(journal, at + RangeOffset::Length);
        at += RangeOffset::HeaderSize;
        if (end - at < range.length) return JournalState::Incomplete;
        range.at = at;
        at += range.length;
        ranges.push_back(range);
    }
    return at == end ? JournalState::Complete : JournalState::Incomplete;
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
bool WriteJournal(ImageStore& store, std::uint64_t imageSize, const std::vector<ImageChange>& changes,
                  std::string& failure) {
    if (!store.CreateJournal()) {
        failure = Text(StringId::JournalNotCreated, store.JournalPath());
        return false;
    }
    if (AppendJournal(store, imageSize, changes) && store.FlushJournal() && store.CloseJournal() &&
        store.FlushJournalFolder())
        return true;
    store.CloseJournal();
    store.RemoveJournal();
    store.FlushJournalFolder();
    failure = Text(StringId::JournalNotWritten, store.JournalPath());
    return false;
}

// Writes back the originals; true when they are on the disk.
bool Restore(SectorSource& image, const std::vector<ImageChange>& changes) {
    bool restored = true;
    for (const ImageChange& change : changes) restored = image.WriteAt(change.offset, change.original) && restored;
    return image.Flush() && restored;
}

// After a failed image write: the originals go back, or the journal stays to do it later.
bool Undo(ImageStore& store, SectorSource& image, const std::vector<ImageChange>& changes, std::string what,
          std::string& failure) {
    if (Restore(image, changes) && store.RemoveJournal()) {
        store.FlushJournalFolder();
        failure = what + " " + std::string(platform::LoadString(StringId::ImageRestored));
    } else {
        failure = what + " " + Text(StringId::JournalKeptForUndo, store.JournalPath());
    }
    return false;
}

bool WriteImage(ImageStore& store, SectorSource& image, const std::vector<ImageChange>& changes,
                std::string& failure) {
    auto undo = [&](std::string what) { return Undo(store, image, changes, std::move(what), failure); };
    for (const ImageChange& change : changes)
        if (!image.WriteAt(change.offset, change.replacement))
            return undo(std::string(platform::LoadString(StringId::ImageWriteFailed)));
    if (!image.Flush()) return undo(std::string(platform::LoadString(StringId::ImageFlushFailed)));
    if (!store.RemoveJournal()) return undo(Text(StringId::JournalNotRemoved, store.JournalPath()));
    // The image is complete and on the disk; should the removal itself be lost, the next open
    // rolls back to the old image, which is still a whole image.
    store.FlushJournalFolder();
    return true;
}

} // namespace

RecoveryOutcome RecoverLocked(ImageStore& store, SectorSource& image, platform::Prompts& prompts) {
    if (!store.JournalExists()) return RecoveryOutcome::NothingToDo;
    auto failed = [&]() {
        prompts.Message(Text(StringId::JournalUnusable, store.JournalPath()));
        return RecoveryOutcome::Failed;
    };
    const auto imageSize = image.Size();
    const auto journal = store.ReadJournal(MaxJournalSize);
    if (!imageSize || !journal) return failed();

    std::uint64_t recordedSize = 0;
    std::vector<ParsedRange> ranges;
    if (Parse(*journal, recordedSize, ranges) == JournalState::Incomplete) {
        // The journal never got its checksum, so the image was never touched.
        if (!store.RemoveJournal()) return failed();
        store.FlushJournalFolder();
        return RecoveryOutcome::DiscardedIncomplete;
    }
    if (recordedSize != *imageSize) {
        prompts.Message(Text(StringId::JournalOfAnotherImage, store.JournalPath()));
        return RecoveryOutcome::ForeignJournal;
    }
    for (const ParsedRange& range : ranges)
        if (range.offset > *imageSize || *imageSize - range.offset < range.length) return failed();
    if (!RollBack(image, *journal, ranges) || !store.RemoveJournal()) return failed();
    store.FlushJournalFolder();
    prompts.Message(Text(StringId::JournalRolledBack, store.ImagePath()));
    return RecoveryOutcome::RolledBack;
}

RecoveryOutcome RecoverInterruptedChange(ImageStore& store, platform::Prompts& prompts) {
    if (!store.JournalExists()) return RecoveryOutcome::NothingToDo;
    auto image = store.OpenImage(ImageAccess::ReadWrite);
    if (!image) {
        prompts.Message(Text(StringId::JournalImageNotWritable, store.ImagePath()));
        return RecoveryOutcome::Failed;
    }
    if (!image->TryLock(ImageLock::Exclusive)) {
        prompts.Message(Text(StringId::ImageInUse, store.ImagePath()));
        return RecoveryOutcome::InUse;
    }
    return RecoverLocked(store, *image, prompts);
}

RecoveryOutcome RecoverInterruptedChange(const std::string& imagePath, platform::Prompts& prompts) {
    FileImageStore store(imagePath);
    return RecoverInterruptedChange(store, prompts);
}

bool ApplyChanges(ImageStore& store, SectorSource& image, const std::vector<ImageChange>& changes,
                  std::string& failure) {
    const auto imageSize = image.Size();
    if (!imageSize) {
        failure = platform::LoadString(StringId::ImageSizeUnknown);
        return false;
    }
    return WriteJournal(store, *imageSize, changes, failure) && WriteImage(store, image, changes, failure);
}

} // namespace kitloom::disc
