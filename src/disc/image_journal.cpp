#include "disc/image_journal.h"

#include <array>
#include <string_view>

#include "disc/image_file.h"
#include "disc/raw_image.h"

namespace kitloom::disc {
namespace {

WriteStepHook stepHook = nullptr;

constexpr std::string_view Magic = "KITLOOM-JOURNAL1";
constexpr std::size_t HeaderSize = 16 + 8 + 4;  // magic, image size, range count
constexpr std::size_t RangeHeaderSize = 8 + 4;  // offset, length
// Journals hold the sectors of one small file; anything near this size is not ours.
constexpr std::uint64_t MaxJournalSize = std::uint64_t{1} << 30;

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
        table[i] = crc;
    }
    return table;
}
constexpr std::array<std::uint32_t, 256> CrcTable = MakeCrcTable();

// CRC-32 with the usual pre- and post-inversion, so a journal of zero bytes never passes.
class Crc32 {
public:
    void Add(ByteSpan bytes) {
        for (const std::uint8_t byte : bytes) state = (state >> 8) ^ CrcTable[(state ^ byte) & 0xFF];
    }
    std::uint32_t Value() const { return ~state; }

private:
    std::uint32_t state = 0xFFFFFFFFu;
};

bool Step(int& step) {
    ++step;
    return stepHook == nullptr || stepHook(step);
}

struct ParsedRange {
    std::uint64_t offset = 0;
    std::size_t at = 0;  // where its bytes lie in the journal
    std::uint32_t length = 0;
};

enum class JournalState { Complete, Incomplete };

JournalState Parse(ByteSpan journal, std::uint64_t& imageSize, std::vector<ParsedRange>& ranges) {
    if (journal.size() < HeaderSize + 4) return JournalState::Incomplete;
    if (!std::equal(Magic.begin(), Magic.end(), journal.begin())) return JournalState::Incomplete;
    Crc32 crc;
    crc.Add(journal.first(journal.size() - 4));
    if (crc.Value() != ReadLe32(journal, journal.size() - 4)) return JournalState::Incomplete;
    imageSize = ReadLe32(journal, 16) | (std::uint64_t{ReadLe32(journal, 20)} << 32);
    const std::uint32_t count = ReadLe32(journal, 24);
    std::size_t at = HeaderSize;
    const std::size_t end = journal.size() - 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (end - at < RangeHeaderSize) return JournalState::Incomplete;
        ParsedRange range;
        range.offset = ReadLe32(journal, at) | (std::uint64_t{ReadLe32(journal, at + 4)} << 32);
        range.length = ReadLe32(journal, at + 8);
        at += RangeHeaderSize;
        if (end - at < range.length) return JournalState::Incomplete;
        range.at = at;
        at += range.length;
        ranges.push_back(range);
    }
    return at == end ? JournalState::Complete : JournalState::Incomplete;
}

void PutLe64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes back the originals; true when they are on the disk.
bool Restore(ImageFile& image, const std::vector<ImageChange>& changes) {
    bool restored = true;
    for (const ImageChange& change : changes) restored = image.WriteFully(change.offset, change.original) && restored;
    return image.Flush() && restored;
}

} // namespace

std::string JournalPath(const std::string& imagePath) { return imagePath + ".kitloom-journal"; }

void SetWriteStepHook(WriteStepHook hook) { stepHook = hook; }

RecoveryOutcome RecoverLocked(ImageFile& image, const std::string& imagePath, platform::Prompts& prompts) {
    using platform::Icon;
    const std::string journalPath = JournalPath(imagePath);
    if (!FileExists(journalPath)) return RecoveryOutcome::NothingToDo;

    auto failed = [&]() {
        prompts.Message("The journal of an interrupted change to this image could not be read or applied; "
                        "the image will not be changed until it is dealt with.\n" +
                        journalPath);
        return RecoveryOutcome::Failed;
    };
    auto journal = ImageFile::Open(journalPath, ImageFile::Access::Read);
    if (!journal) return failed();
    const auto journalSize = journal->Size();
    const auto imageSize = image.Size();
    if (!journalSize || !imageSize) return failed();
    const std::uint64_t length = *journalSize;
    if (length > MaxJournalSize) return failed();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (!journal->ReadFully(0, bytes)) return failed();
    journal->Close();

    std::uint64_t recordedSize = 0;
    std::vector<ParsedRange> ranges;
    if (Parse(bytes, recordedSize, ranges) == JournalState::Incomplete) {
        // The journal never got its checksum, so the image was never touched.
        if (!RemoveFile(journalPath)) return failed();
        FlushFolderOf(journalPath);
        return RecoveryOutcome::DiscardedIncomplete;
    }
    if (recordedSize != *imageSize) {
        prompts.Message("A journal of an interrupted change lies beside this image, but it belongs to an image of "
                        "another size. It was left alone, and the image will not be changed while it is there.\n" +
                        journalPath);
        return RecoveryOutcome::ForeignJournal;
    }
    for (const ParsedRange& range : ranges)
        if (range.offset > *imageSize || *imageSize - range.offset < range.length) return failed();
    bool restored = true;
    for (const ParsedRange& range : ranges)
        restored = image.WriteFully(range.offset, ByteSpan(bytes).subspan(range.at, range.length)) && restored;
    if (!restored || !image.Flush() || !RemoveFile(journalPath)) return failed();
    FlushFolderOf(journalPath);
    prompts.Message("An interrupted change to this image was undone: the image is as it was before that change.\n" +
                    imagePath);
    return RecoveryOutcome::RolledBack;
}

RecoveryOutcome RecoverInterruptedChange(const std::string& imagePath, platform::Prompts& prompts) {
    if (!FileExists(JournalPath(imagePath))) return RecoveryOutcome::NothingToDo;
    auto image = ImageFile::Open(imagePath, ImageFile::Access::ReadWrite);
    if (!image) {
        prompts.Message("A journal of an interrupted change lies beside this image, but the image cannot be opened "
                        "for writing to undo it. The image will not be changed while the journal is there.\n" +
                        imagePath);
        return RecoveryOutcome::Failed;
    }
    if (!image->TryLock(ImageFile::Lock::Exclusive)) {
        prompts.Message("The image is in use by another Kitloom process; nothing was changed.\n" + imagePath);
        return RecoveryOutcome::InUse;
    }
    return RecoverLocked(*image, imagePath, prompts);
}

bool ApplyChanges(ImageFile& image, const std::string& imagePath, const std::vector<ImageChange>& changes,
                  std::string& failure) {
    const auto imageSize = image.Size();
    if (!imageSize) {
        failure = "The size of the image could not be read.";
        return false;
    }
    const std::string journalPath = JournalPath(imagePath);
    int step = 0;

    // The journal: header, one piece per range, checksum; written in that order so that a
    // journal cut short anywhere fails its checksum.
    {
        auto journal = ImageFile::Open(journalPath, ImageFile::Access::CreateExclusive);
        if (!journal) {
            failure = "The journal " + journalPath + " could not be created; the image was not changed.";
            return false;
        }
        auto journalFailed = [&]() {
            journal->Close();
            RemoveFile(journalPath);
            FlushFolderOf(journalPath);
            failure = "The journal " + journalPath + " could not be written (is the disk full?); the image was not changed.";
            return false;
        };
        Crc32 crc;
        std::uint64_t at = 0;
        auto put = [&](const std::vector<std::uint8_t>& piece) {
            if (!Step(step) || !journal->WriteFully(at, piece)) return false;
            crc.Add(piece);
            at += piece.size();
            return true;
        };
        std::vector<std::uint8_t> header(Magic.begin(), Magic.end());
        PutLe64(header, *imageSize);
        PutLe32(header, static_cast<std::uint32_t>(changes.size()));
        if (!put(header)) return journalFailed();
        for (const ImageChange& change : changes) {
            std::vector<std::uint8_t> piece;
            PutLe64(piece, change.offset);
            PutLe32(piece, static_cast<std::uint32_t>(change.original.size()));
            piece.insert(piece.end(), change.original.begin(), change.original.end());
            if (!put(piece)) return journalFailed();
        }
        std::vector<std::uint8_t> trailer;
        PutLe32(trailer, crc.Value());
        if (!put(trailer)) return journalFailed();
        if (!Step(step) || !journal->Flush()) return journalFailed();
        if (!journal->Close()) return journalFailed();
        if (!Step(step) || !FlushFolderOf(journalPath)) return journalFailed();
    }

    auto undo = [&](const std::string& what) {
        if (Restore(image, changes) && RemoveFile(journalPath)) {
            FlushFolderOf(journalPath);
            failure = what + " The image was restored as it was.";
        } else {
            failure = what + " The journal " + journalPath + " was kept; the next time the image is opened the change will be undone.";
        }
        return false;
    };
    for (const ImageChange& change : changes)
        if (!Step(step) || !image.WriteFully(change.offset, change.replacement)) return undo("Error writing the image.");
    if (!Step(step) || !image.Flush()) return undo("Error flushing the image to the disk.");
    if (!Step(step) || !RemoveFile(journalPath)) return undo("The journal " + journalPath + " could not be removed.");
    // The image is complete and on the disk; should the removal itself be lost, the next open
    // rolls back to the old image, which is still a whole image.
    Step(step);
    FlushFolderOf(journalPath);
    return true;
}

} // namespace kitloom::disc
