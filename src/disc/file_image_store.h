/*
 * Declares the file-backed store, which keeps the two paths, the text of the last failed image
 * open, and the open journal together with how many bytes have been appended to it.
 */
#pragma once
// An image file and its journal beside it.
#include <optional>
#include <string>

#include "disc/image_store.h"
#include "platform/file.h"

namespace kitloom::disc {

class FileImageStore : public ImageStore {
public:
    explicit FileImageStore(std::string imagePath);

    const std::string& ImagePath() const override { return imagePath; }
    const std::string& JournalPath() const override { return journalPath; }
    std::unique_ptr<SectorSource> OpenImage(ImageAccess access) override;
    std::string OpenFailure() const override { return openFailure; }
    bool JournalExists() override;
    std::optional<std::vector<std::uint8_t>> ReadJournal(std::uint64_t maxSize) override;
    bool CreateJournal() override;
    bool AppendToJournal(ByteSpan piece) override;
    bool FlushJournal() override;
    bool CloseJournal() override;
    bool RemoveJournal() override;
    bool FlushJournalFolder() override;

private:
    std::string imagePath;
    std::string journalPath;
    std::string openFailure;
    // Engaged only between a successful CreateJournal and CloseJournal.
    std::optional<platform::File> journal;
    // Offset of the next append; reset by CreateJournal and advanced only by successful appends.
    std::uint64_t journalLength = 0;
};

} // namespace kitloom::disc
