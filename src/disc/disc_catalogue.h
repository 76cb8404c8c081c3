#pragma once
// The catalogue of one raw image's directory tree: every directory record the walk meets,
// with its key, the image offset of its body and a copy of the body. Extraction and
// insertion work from these entries. The catalogue is the front of the disc engine: it
// locks the image for each operation, rolls back an interrupted change before it reads,
// and returns what went wrong as values for the windows and the command line to word.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disc/directory_record.h"
#include "disc/directory_walk.h"
#include "disc/image_store.h"
#include "disc/opened_image.h"
#include "messages/error.h"

namespace kitloom::disc {

// Why a change of the image was not made. Refused: the catalogue turned it down before it
// touched the image (a source larger than the room of the file it would replace, a directory
// as target, a change too large for the journal), so the image is sound and unchanged and the
// error says all there is to say. Otherwise something went wrong with the image or the files.
struct ChangeError {
    bool refused = false;
    messages::Error error;
};

// One file's new bytes in a change of several. `sourceName` is how the user knows them: the
// file they came from, or the team's file on the disc.
struct FileReplacement {
    std::string key;
    std::vector<std::uint8_t> bytes;
    std::string sourceName;
};

// The journal of one change holds at most this much: 64 MiB, the originals of 28,532 sectors.
// A set of shirts is a few hundred sectors; a change near this size is a mistake.
constexpr std::uint64_t MaxChangeJournalBytes = std::uint64_t{64} << 20;

// The most a change's journal holds for one new file of `size` bytes: the originals of every
// block it covers and of its record's sector. A change of several files holds the sum, so a
// caller can tell before any work whether a change stays within a bound.
std::uint64_t JournalBytesAtMost(std::uint64_t size);

// The bytes a replacement of the entry's file may hold: the whole sectors it occupies (a
// directory record holds no size larger than 32 bits).
std::uint64_t RoomOf(const DiscFileEntry& entry);

class DiscCatalogue {
public:
    DiscCatalogue();
    ~DiscCatalogue();

    // The image file at imagePath. A failed Open leaves the catalogue empty.
    messages::Result<void> Open(const std::string& imagePath);
    // The image a store holds (memory, or files behind a test's own store); the store
    // must outlive the catalogue.
    messages::Result<void> Open(ImageStore& store);
    // The directory tree of an image the caller holds open and locked, with any interrupted
    // change rolled back (verify and repair hold it for their scan). Only the tree is read:
    // such a catalogue neither extracts nor inserts.
    messages::Result<void> OpenHeld(SectorSource& image, const std::string& imagePath);
    // What was said on the way and is no failure (an interrupted change rolled back, a journal
    // that must stay): the caller shows these before the operation's own result.
    std::vector<messages::Message> TakeNotices();

    // First entry in iteration order whose path equals key exactly.
    const DiscFileEntry* FindEntry(std::string_view key) const;
    // A key that is in no entry fails without words: the caller says what it was doing.
    messages::Result<void> ExtractFile(std::string_view key, const std::string& outputPath);
    // The files' bytes, read under one shared lock, nothing but their own sectors.
    messages::Result<std::vector<std::vector<std::uint8_t>>> ReadFiles(std::span<const std::string> keys);
    messages::Result<void, ChangeError> InsertFile(std::string_view key, const std::string& sourcePath);
    // The same, naming the source in its messages as the user knows it (`sourceName`: the
    // team's file on the disc, say, rather than the work file it was copied to). A change of
    // one file, with no bound on its journal: a single file may be as large as its room.
    messages::Result<void, ChangeError> Insert(std::string_view key, const std::string& sourcePath,
                                               std::string_view sourceName);
    // Every file in one change: one exclusive lock, one journal, fresh codes for every changed
    // sector, all or none. Every file is checked before a byte is written, and a refusal names
    // every file at fault. A change whose journal would exceed `journalBound` is refused too.
    messages::Result<void, ChangeError> Replace(std::span<const FileReplacement> files,
                                                std::optional<std::uint64_t> journalBound = MaxChangeJournalBytes);

    // Every entry in iteration order.
    std::vector<const DiscFileEntry*> Entries() const;
    const std::string& ImagePath() const { return imagePath; }
    // What the last Open found wrong with the directory tree (the walk stopped or skipped
    // there); empty for a sound tree. Open itself shows none of it.
    const std::vector<std::string>& Problems() const { return problems; }

private:
    DiscFileEntry* FindMutable(std::string_view key);
    messages::Result<void> ReadTree(SectorSource& image);
    messages::Result<std::unique_ptr<SectorSource>, ChangeError> OpenForWriting();
    messages::Result<void, ChangeError> Write(SectorSource& image, std::span<const FileReplacement> files);
    // Open told the user of a journal that forbids writing; while it lies there, looking at it
    // again would only tell the same thing twice.
    bool BlockedByReportedJournal();

    std::unique_ptr<ImageStore> ownStore;   // the image file's, when opened by path
    ImageStore* store = nullptr;
    std::string imagePath;
    // Entries in discovery order; entry k lives in bucket (k / 16) % 17 of a chained map whose
    // chains grow at the head. `order` holds the map's iteration order. Every lookup, `ls`
    // and extraction and insertion search in that order, not in discovery order: see
    // IterationOrder for why it must stay.
    std::vector<DiscFileEntry> entries;
    std::vector<std::uint32_t> order;
    // A journal this image cannot use lies beside it: nothing may be written.
    bool writeBlocked = false;
    std::vector<std::string> problems;
    std::vector<messages::Message> notices;
};

// A key typed with '/' as separator becomes the disc's form with '\'. Nothing else changes.
std::string KeyFromTypedPath(std::string_view typed);

// A key as it may be printed: bytes below 0x20, such as those of the self (0x00) and parent
// (0x01) records, as \xNN.
std::string ReadableKey(std::string_view key);

} // namespace kitloom::disc
