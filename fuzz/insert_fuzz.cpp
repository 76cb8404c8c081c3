// Insertion into arbitrary images. A refused insertion leaves every byte of the image as
// it was; an accepted one changes nothing outside the raw sectors of the target's blocks
// and of its directory record, never grows the image, puts the source's bytes in the
// user data, and leaves no journal behind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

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

using namespace disc;

// Bytes 0 and 1 pick the entry, bytes 2 and 3 the source's length; the rest is an image
// in the form ImageFromInput reads.
constexpr std::size_t ChoiceBytes = 4;

[[noreturn]] void Fail(const char* what, const std::string& key) {
    std::fprintf(stderr, "insert: %s (%s)\n", what, key.c_str());
    std::abort();
}

// What an accepted insertion of `source` over `target` may have done to `before`.
void CheckAccepted(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after,
                   const DiscFileEntry& target, const std::vector<std::uint8_t>& source) {
    const std::string& key = target.path;
    const std::uint64_t sourceSize = source.size();
    if (after.size() != before.size()) Fail("the insertion changed the image's length", key);
    const std::uint64_t room = BlocksFor(target.record.dataLengthLE) * Sector::UserDataSize;
    if (sourceSize > room) Fail("a source larger than the room was written", key);

    std::set<std::uint64_t> allowed;
    for (std::uint64_t b = 0; b < BlocksFor(sourceSize); ++b) allowed.insert(target.record.extentLocationLE + b);
    const std::uint64_t recordSector = SectorOf(target.recordOffset);
    const bool recordOverwritten = allowed.count(recordSector) != 0;
    if (sourceSize != target.record.dataLengthLE) allowed.insert(recordSector);

    for (std::size_t at = 0; at < after.size(); ++at)
        if (after[at] != before[at] && allowed.count(SectorOf(at)) == 0)
            Fail("a byte outside the target's sectors changed", key);
    for (std::size_t i = 0; i < sourceSize; ++i) {
        const std::uint64_t at = BlockOffset(target.record.extentLocationLE + i / Sector::UserDataSize) +
                                 i % Sector::UserDataSize;
        if (after[at] != source[i]) Fail("the user data does not hold the source", key);
    }
    if (sourceSize != target.record.dataLengthLE && !recordOverwritten) {
        const std::span<const std::uint8_t> body(after.data() + target.recordOffset, BodyOffset::Size);
        if (ReadLe32(body, BodyOffset::DataLengthLE) != sourceSize || ReadBe32(body, BodyOffset::DataLengthBE) != sourceSize)
            Fail("the record does not carry the new size", key);
    }
}

} // namespace

int FuzzInsert(Bytes input) {
    if (input.size() < ChoiceBytes) return 0;
    const std::size_t choice = input[0] | (input[1] << 8);
    const std::size_t sourceSize = input[2] | (input[3] << 8);
    const std::vector<std::uint8_t> image = ImageFromInput(input.subspan(ChoiceBytes));
    MemoryImageStore store(image);

    std::vector<std::uint8_t> source(sourceSize);
    for (std::size_t i = 0; i < sourceSize; ++i) source[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 13));
    const std::string sourcePath = WriteScratchFile("insert.src", source);

    testing::SilentPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    if (!catalogue.Open(store)) return 0;
    const std::vector<const DiscFileEntry*> entries = catalogue.Entries();
    if (entries.empty()) return 0;
    const std::string key = entries[choice % entries.size()]->path;
    // Insertion writes over the first entry with the key.
    const DiscFileEntry target = *catalogue.FindEntry(key);

    const bool inserted = catalogue.InsertFile(key, sourcePath);
    if (store.HasJournal()) Fail("a journal was left behind", key);
    if (inserted) {
        CheckAccepted(image, store.Image(), target, source);
    } else if (store.Image() != image) {
        Fail("a refused insertion changed the image", key);
    }
    return 0;
}

} // namespace kitloom::fuzz
