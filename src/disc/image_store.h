#pragma once
// Where an image and the journal of its changes live: files on the disk (FileImageStore)
// or memory (MemoryImageStore). The catalogue opens the image through a store, and
// the journal writes through it, so a test can put a store of its own in between that
// fails or stops at a chosen step.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/sector_source.h"

namespace kitloom::disc {

enum class ImageAccess { Read, ReadWrite };

// The journal of an image file lies beside it under this name.
inline std::string JournalPath(const std::string& imagePath) { return imagePath + ".kitloom-journal"; }

class ImageStore {
public:
    virtual ~ImageStore() = default;

    // The names the user knows the image and its journal by, for messages.
    virtual const std::string& ImagePath() const = 0;
    virtual const std::string& JournalPath() const = 0;

    // The image, not locked yet; nothing when it cannot be opened that way.
    virtual std::unique_ptr<SectorSource> OpenImage(ImageAccess access) = 0;
    // The system's words for why the last OpenImage gave nothing; empty when it has none.
    virtual std::string OpenFailure() const { return {}; }

    virtual bool JournalExists() = 0;
    // The whole journal; nothing when it cannot be read or holds more than maxSize bytes.
    virtual std::optional<std::vector<std::uint8_t>> ReadJournal(std::uint64_t maxSize) = 0;
    // A new, empty journal, written piece by piece; false when one exists already or
    // none can be made.
    virtual bool CreateJournal() = 0;
    virtual bool AppendToJournal(ByteSpan piece) = 0;
    virtual bool FlushJournal() = 0;
    // Closing a journal that is not open is harmless.
    virtual bool CloseJournal() = 0;
    virtual bool RemoveJournal() = 0;
    // Makes the journal's creation or removal durable.
    virtual bool FlushJournalFolder() = 0;
};

// A store whose image is only read, with no journal beside it and none to be made: an image
// held in a test, or one its caller holds locked with any interrupted change rolled back.
class JournalFreeStore : public ImageStore {
public:
    bool JournalExists() override { return false; }
    std::optional<std::vector<std::uint8_t>> ReadJournal(std::uint64_t) override { return std::nullopt; }
    bool CreateJournal() override { return false; }
    bool AppendToJournal(ByteSpan) override { return false; }
    bool FlushJournal() override { return false; }
    bool CloseJournal() override { return true; }
    bool RemoveJournal() override { return false; }
    bool FlushJournalFolder() override { return false; }
};

} // namespace kitloom::disc
