#include "disc/memory_image_store.h"

#include <algorithm>
#include <utility>

namespace kitloom::disc {
namespace {

class MemorySectorSource : public SectorSource {
public:
    MemorySectorSource(std::vector<std::uint8_t>& image, bool writable) : image(image), writable(writable) {}

    bool TryLock(ImageLock) override { return true; }
    std::optional<std::uint64_t> Size() const override { return image.size(); }
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset >= image.size()) return 0;
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), image.size() - offset));
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), count, out.begin());
        return count;
    }
    bool WriteAt(std::uint64_t offset, ByteSpan bytes) override {
        if (!writable || offset > image.size() || image.size() - offset < bytes.size()) return false;
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
        return true;
    }
    bool Flush() override { return true; }
    bool Close() override { return true; }

private:
    std::vector<std::uint8_t>& image;
    bool writable;
};

} // namespace

MemoryImageStore::MemoryImageStore(std::vector<std::uint8_t> image, std::string name)
    : image(std::move(image)), name(std::move(name)), journalName(disc::JournalPath(this->name)) {}

std::unique_ptr<SectorSource> MemoryImageStore::OpenImage(ImageAccess access) {
    return std::make_unique<MemorySectorSource>(image, access == ImageAccess::ReadWrite);
}

std::optional<std::vector<std::uint8_t>> MemoryImageStore::ReadJournal(std::uint64_t maxSize) {
    if (!journal || journal->size() > maxSize) return std::nullopt;
    return journal;
}

bool MemoryImageStore::CreateJournal() {
    if (journal) return false;
    journal.emplace();
    journalOpen = true;
    return true;
}

bool MemoryImageStore::AppendToJournal(ByteSpan piece) {
    if (!journalOpen) return false;
    journal->insert(journal->end(), piece.begin(), piece.end());
    return true;
}

bool MemoryImageStore::CloseJournal() {
    journalOpen = false;
    return true;
}

bool MemoryImageStore::RemoveJournal() {
    if (!journal) return false;
    journal.reset();
    journalOpen = false;
    return true;
}

} // namespace kitloom::disc
