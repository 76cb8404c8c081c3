/*
 * Backs the image store with real files. Opening the image yields a sector source that wraps a
 * platform file. The journal beside the image is created, appended to at a running length,
 * flushed, closed and removed by path. The journal path is derived once from the image path at
 * construction. A journal handle is held only between CreateJournal and CloseJournal, so an append
 * outside that span fails. A failed open records the system's error text for OpenFailure, and a
 * successful one clears it.
 */
#include "disc/file_image_store.h"

#include <utility>

namespace kitloom::disc {
namespace {

platform::fs::path PathOf(const std::string& utf8) { return platform::PathFromUtf8(utf8); }

// Forwards each sector-source call to the owned platform file, mapping the image lock kinds onto
// the file's own lock kinds.
class FileSectorSource : public SectorSource {
public:
    explicit FileSectorSource(platform::File file) : file(std::move(file)) {}

    bool TryLock(ImageLock lock) override {
        return file.TryLock(lock == ImageLock::Exclusive ? platform::File::Lock::Exclusive
                                                         : platform::File::Lock::Shared);
    }
    std::optional<std::uint64_t> Size() const override { return file.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override { return file.ReadAt(offset, out); }
    bool WriteAt(std::uint64_t offset, ByteSpan bytes) override { return file.WriteAt(offset, bytes); }
    bool Flush() override { return file.Flush(); }
    bool Close() override { return file.Close(); }

private:
    platform::File file;
};

// An image the system would not open because another process holds it: on Windows a
// writer's sharing mode turns a second writer away at the open itself. That is the other
// process's lock in another form, so locking fails, and the engine says the image is in
// use as it does when a lock is refused.
class HeldElsewhere : public SectorSource {
public:
    bool TryLock(ImageLock) override { return false; }
    std::optional<std::uint64_t> Size() const override { return std::nullopt; }
    std::size_t ReadAt(std::uint64_t, std::span<std::uint8_t>) override { return 0; }
    bool WriteAt(std::uint64_t, ByteSpan) override { return false; }
    bool Flush() override { return false; }
    // Nothing was opened, so closing has nothing to report and succeeds.
    bool Close() override { return true; }
};

} // namespace

// journalPath is computed from this->imagePath, the member, because the parameter has been moved
// from by then; this relies on imagePath being declared before journalPath.
FileImageStore::FileImageStore(std::string imagePath)
    : imagePath(std::move(imagePath)), journalPath(disc::JournalPath(this->imagePath)) {}

std::unique_ptr<SectorSource> FileImageStore::OpenImage(ImageAccess access) {
    std::error_code error;
    auto file = platform::File::Open(
        PathOf(imagePath), access == ImageAccess::ReadWrite ? platform::OpenMode::ReadWrite : platform::OpenMode::Read,
        error);
    // A busy image is not an ordinary failure. It yields a source whose lock always fails, so
    // callers report the image as in use, and openFailure is left as it was.
    if (!file && error == std::errc::device_or_resource_busy) return std::make_unique<HeldElsewhere>();
    if (!file) {
        openFailure = error.message();
        return nullptr;
    }
    openFailure.clear();
    return std::make_unique<FileSectorSource>(std::move(*file));
}

bool FileImageStore::JournalExists() { return platform::FileExists(PathOf(journalPath)); }

std::optional<std::vector<std::uint8_t>> FileImageStore::ReadJournal(std::uint64_t maxSize) {
    std::error_code ignored;
    // The error detail is dropped: callers see only whether the journal could be read.
    return platform::ReadWholeFile(PathOf(journalPath), maxSize, ignored);
}

bool FileImageStore::CreateJournal() {
    // Replaces any journal handle already held. The length restarts at zero, so the first append
    // lands at the start of the file.
    journal = platform::File::Open(PathOf(journalPath), platform::OpenMode::CreateNew);
    journalLength = 0;
    return journal.has_value();
}

bool FileImageStore::AppendToJournal(ByteSpan piece) {
    // Writes at the running length rather than at a file position, so each piece follows the one
    // before. The length advances only when the write succeeds.
    if (!journal || !journal->WriteAt(journalLength, piece)) return false;
    journalLength += piece.size();
    return true;
}

bool FileImageStore::FlushJournal() { return journal && journal->Flush(); }

bool FileImageStore::CloseJournal() {
    // Closing with no journal open counts as success, so failure paths can call this
    // unconditionally.
    if (!journal) return true;
    const bool closed = journal->Close();
    journal.reset();
    return closed;
}

bool FileImageStore::RemoveJournal() { return platform::RemoveFile(PathOf(journalPath)); }

bool FileImageStore::FlushJournalFolder() { return platform::FlushFolderOf(PathOf(journalPath)); }

} // namespace kitloom::disc
