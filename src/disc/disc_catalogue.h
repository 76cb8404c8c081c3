#pragma once
// The catalogue of one raw image's directory tree: every directory record the walk meets,
// with its key, the image offset of its body and a copy of the body. Extraction and
// insertion work from these entries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disc/directory_record.h"
#include "platform/prompts.h"

namespace kitloom::disc {

// Limits that keep the walk finite on any bytes. Real discs stay far below them.
namespace WalkLimit {
constexpr int Depth = 64;
constexpr std::size_t Entries = 200000;
constexpr std::size_t SectorsRead = 400000;
} // namespace WalkLimit

class DiscCatalogue {
public:
    explicit DiscCatalogue(platform::Prompts& prompts);

    bool Open(const std::string& imagePath);
    // First entry in iteration order whose path equals key exactly.
    const DiscFileEntry* FindEntry(std::string_view key) const;
    bool ExtractFile(std::string_view key, const std::string& outputPath);
    bool InsertFile(std::string_view key, const std::string& sourcePath);

    // Every entry in iteration order.
    std::vector<const DiscFileEntry*> Entries() const;
    const std::string& ImagePath() const { return imagePath; }
    // What the last Open found wrong with the directory tree (the walk stopped or skipped
    // there); empty for a sound tree. Open itself shows none of it.
    const std::vector<std::string>& Problems() const { return problems; }

private:
    DiscFileEntry* FindMutable(std::string_view key);

    platform::Prompts& prompts;
    std::string imagePath;
    std::uint32_t nextIndex = 0;
    // Entries in discovery order; entry k lives in bucket (k / 16) % 17 of a chained map whose
    // chains grow at the head. `order` holds the map's iteration order.
    std::vector<DiscFileEntry> entries;
    std::vector<std::uint32_t> order;
    // A journal this image cannot use lies beside it: nothing may be written.
    bool writeBlocked = false;
    std::vector<std::string> problems;
};

// A key typed with '/' as separator becomes the disc's form with '\'. Nothing else changes.
std::string KeyFromTypedPath(std::string_view typed);

} // namespace kitloom::disc
