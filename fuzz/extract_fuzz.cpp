// Extraction from arbitrary images. A file whose bytes all lie in the image must come out
// exactly; one that runs past the end must be refused; the image never changes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "disc/disc_catalogue.h"
#include "disc/memory_image_store.h"
#include "disc/raw_image.h"
#include "fuzz/fuzz_scratch.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/image_input.h"
#include "support/shown_catalogue.h"
#include "support/silent_prompts.h"

namespace kitloom::fuzz {

namespace {

constexpr std::size_t MaxExtractions = 6;

[[noreturn]] void Fail(const char* what, const std::string& key) {
    std::fprintf(stderr, "extract: %s (%s)\n", what, key.c_str());
    std::abort();
}

// The file's bytes as the image holds them, or nothing when some lie past its end.
std::optional<std::vector<std::uint8_t>> ExpectedBytes(const std::vector<std::uint8_t>& image,
                                                       const disc::DirectoryRecordBody& record) {
    const std::uint64_t size = record.dataLengthLE;
    if (size == 0) return std::vector<std::uint8_t>{};
    const std::uint64_t last = size - 1;
    const std::uint64_t lastOffset = disc::BlockOffset(record.extentLocationLE + last / disc::Sector::UserDataSize) +
                                     last % disc::Sector::UserDataSize;
    if (lastOffset >= image.size()) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    for (std::uint64_t at = 0; at < size; at += disc::Sector::UserDataSize) {
        const std::uint64_t from = disc::BlockOffset(record.extentLocationLE + at / disc::Sector::UserDataSize);
        const std::uint64_t length = std::min<std::uint64_t>(disc::Sector::UserDataSize, size - at);
        bytes.insert(bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(from),
                     image.begin() + static_cast<std::ptrdiff_t>(from + length));
    }
    return bytes;
}

} // namespace

int FuzzExtract(Bytes input) {
    const std::vector<std::uint8_t> image = ImageFromInput(input);
    disc::MemoryImageStore store(image);
    const std::string outputName = "extracted.out";
    const std::string outputPath = ScratchPath(outputName);

    testing::SilentPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    if (!catalogue.Open(store)) return 0;

    std::size_t tried = 0;
    for (const disc::DiscFileEntry* entry : catalogue.Entries()) {
        if (tried++ == MaxExtractions) break;
        // Extraction takes the first entry with the key, which need not be this one.
        const std::string key = entry->path;
        const disc::DirectoryRecordBody record = catalogue.FindEntry(key)->record;
        RemoveScratchFile(outputName);
        const bool extracted = catalogue.ExtractFile(key, outputPath);
        const std::optional<std::vector<std::uint8_t>> expected = ExpectedBytes(image, record);
        // A directory's extent holds records, not a file: it is never extracted.
        if ((record.fileFlags & disc::FileFlag::Directory) != 0) {
            if (extracted) Fail("a directory was extracted", key);
            continue;
        }
        if (record.dataLengthLE == 0) {
            if (extracted && ReadScratchFile(outputPath) != std::vector<std::uint8_t>{})
                Fail("an empty file came out with bytes", key);
            continue;
        }
        if (expected && !extracted) Fail("a file lying wholly in the image was refused", key);
        if (!expected && extracted) Fail("a file running past the image's end was extracted", key);
        if (extracted && ReadScratchFile(outputPath) != *expected) Fail("extracted bytes differ from the image", key);
    }
    if (catalogue.ExtractFile("\\NO SUCH FILE\\AT ALL;1", outputPath)) Fail("a missing key was extracted", "");
    if (store.Image() != image) Fail("extraction changed the image", "");
    return 0;
}

} // namespace kitloom::fuzz
