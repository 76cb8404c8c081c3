// The directory walk over arbitrary image bytes: Open must end, stay within its limits,
// and every entry it reports must be found again by its own key and lie in the image.
#include <cstdio>
#include <cstdlib>

#include "disc/disc_catalogue.h"
#include "disc/memory_image_store.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/image_input.h"
#include "support/shown_catalogue.h"
#include "support/silent_prompts.h"

namespace kitloom::fuzz {

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "catalogue: %s\n", what);
    std::abort();
}

} // namespace

int FuzzCatalogue(Bytes input) {
    disc::MemoryImageStore store(ImageFromInput(input));
    const std::vector<std::uint8_t>& image = store.Image();

    testing::SilentPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    const bool opened = catalogue.Open(store);
    const std::vector<const disc::DiscFileEntry*> entries = catalogue.Entries();
    if (!opened && !entries.empty()) Fail("a failed Open kept entries");
    if (entries.size() > disc::WalkLimit::Entries) Fail("more entries than the walk allows");

    for (const disc::DiscFileEntry* entry : entries) {
        if (entry == nullptr) Fail("null entry");
        const disc::DiscFileEntry* found = catalogue.FindEntry(entry->path);
        if (found == nullptr || found->path != entry->path) Fail("an entry is not found by its own key");
        // The body was read from the image, so all 30 bytes of it lie inside.
        if (std::uint64_t{entry->recordOffset} + disc::BodyOffset::Size > image.size())
            Fail("an entry's record lies outside the image");
        if (entry->path.empty() || entry->path.front() != '\\') Fail("a key without its leading backslash");
    }
    return 0;
}

} // namespace kitloom::fuzz
