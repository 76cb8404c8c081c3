#pragma once
// The catalogue of one raw image's directory tree: every directory record the walk meets,
// with its key, the image offset of its body and a copy of the body. Extraction and
// insertion work from these entries. The catalogue is the front of the disc engine: it
// locks the image for each operation, rolls back an interrupted change before it reads,
// and tells the user what went wrong through the prompts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/directory_record.h"
#include "disc/directory_walk.h"
#include "disc/image_store.h"
#include "messages/prompts.h"

namespace kitloom::platform {
class File;
}

namespace kitloom::disc {

// What an insertion came to. Refused: the catalogue turned the source down before it
// touched the image (a source larger than the room of the file it would replace, or a
// directory as target), so the image is sound and unchanged, and the message it showed
// says all there is to say. Failed: something went wrong with the image or the files.
enum class InsertResult { Inserted, Refused, Failed };

class DiscCatalogue {
public:
    explicit DiscCatalogue(messages::Prompts& prompts);
    ~DiscCatalogue();

    // The image file at imagePath.
    bool Open(const std::string& imagePath);
    // The image a store holds (memory, or files behind a test's own store); the store
    // must outlive the catalogue.
    bool Open(ImageStore& store);
    // First entry in iteration order whose path equals key exactly.
    const DiscFileEntry* FindEntry(std::string_view key) const;
    bool ExtractFile(std::string_view key, const std::string& outputPath);
    bool InsertFile(std::string_view key, const std::string& sourcePath);
    // The same, naming the source in its messages as the user knows it (`sourceName`: the
    // team's file on the disc, say, rather than the work file it was copied to).
    InsertResult Insert(std::string_view key, const std::string& sourcePath, std::string_view sourceName);

    // Every entry in iteration order.
    std::vector<const DiscFileEntry*> Entries() const;
    const std::string& ImagePath() const { return imagePath; }
    // What the last Open found wrong with the directory tree (the walk stopped or skipped
    // there); empty for a sound tree. Open itself shows none of it.
    const std::vector<std::string>& Problems() const { return problems; }

private:
    DiscFileEntry* FindMutable(std::string_view key);
    // The steps of ExtractFile and InsertFile; each tells the user why it failed.
    std::optional<std::vector<std::uint8_t>> ReadFile(const DiscFileEntry& entry, std::string_view key);
    std::unique_ptr<SectorSource> OpenForWriting();
    // Open reported a journal that forbids writing; while it lies there, looking at it again
    // would only tell the user the same thing twice.
    bool BlockedByReportedJournal();
    bool MayWriteOver(const DiscFileEntry& entry, std::string_view key);
    std::optional<InsertResult> WhyItDoesNotFit(const DiscFileEntry& entry, std::string_view key,
                                                std::string_view sourceName, std::uint64_t sourceSize,
                                                SectorSource& image);
    std::optional<std::vector<std::uint8_t>> ReadSource(platform::File& source, std::uint64_t size,
                                                        const std::string& sourcePath);
    bool WriteChanges(SectorSource& image, const DiscFileEntry& entry, const DirectoryRecordBody& newBody,
                      const std::vector<std::uint8_t>& source);

    messages::Prompts& prompts;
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
};

// A key typed with '/' as separator becomes the disc's form with '\'. Nothing else changes.
std::string KeyFromTypedPath(std::string_view typed);

// A key as it may be printed: bytes below 0x20, such as those of the self (0x00) and parent
// (0x01) records, as \xNN.
std::string ReadableKey(std::string_view key);

} // namespace kitloom::disc
