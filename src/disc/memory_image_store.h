#pragma once
// An image held in memory, with room for its journal beside it, for the tests, fuzz
// targets and benchmarks that are about the disc engine rather than the file layer.
// There is no other process to lock out, and a write never makes the image longer.
#include <optional>
#include <string>
#include <vector>

#include "disc/image_store.h"

namespace kitloom::disc {

class MemoryImageStore : public ImageStore {
public:
    // `name` stands for the image's path in messages.
    explicit MemoryImageStore(std::vector<std::uint8_t> image, std::string name = "memory.bin");

    const std::vector<std::uint8_t>& Image() const { return image; }
    bool HasJournal() const { return journal.has_value(); }

    const std::string& ImagePath() const override { return name; }
    const std::string& JournalPath() const override { return journalName; }
    std::unique_ptr<SectorSource> OpenImage(ImageAccess access) override;
    bool JournalExists() override { return HasJournal(); }
    std::optional<std::vector<std::uint8_t>> ReadJournal(std::uint64_t maxSize) override;
    bool CreateJournal() override;
    bool AppendToJournal(ByteSpan piece) override;
    bool FlushJournal() override { return journalOpen; }
    bool CloseJournal() override;
    bool RemoveJournal() override;
    bool FlushJournalFolder() override { return true; }

private:
    std::vector<std::uint8_t> image;
    std::string name;
    std::string journalName;
    std::optional<std::vector<std::uint8_t>> journal;
    bool journalOpen = false;
};

} // namespace kitloom::disc
