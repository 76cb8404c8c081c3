#pragma once
// The fixture of the disc tests that are about the engine rather than the file layer: a
// catalogue over an image held in memory, which messages call "disc.bin".
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "disc/disc_catalogue.h"
#include "disc/memory_image_store.h"
#include "disc_fixtures.h"
#include "support/shown_catalogue.h"
#include "support/scripted_prompts.h"
#include "support/temp_folder.h"

namespace kitloom::testing {

class MemoryImageTest : public ::testing::Test {
protected:
    bool OpenImage(const Bytes& image) {
        store.emplace(image, path);
        return catalogue.Open(*store);
    }
    const Bytes& Image() const { return store->Image(); }

    std::string path = "disc.bin";
    std::optional<disc::MemoryImageStore> store;
    ScriptedPrompts prompts;
    testing::ShownCatalogue catalogue{prompts};
};

// The same for the small disc of disc_fixtures.h, not opened yet, with a folder for the
// files the operations read and write.
class SmallDiscTest : public MemoryImageTest {
protected:
    sample::RawImageBuilder builder = SmallDisc();
    Bytes before = builder.Build();
    TempFolder folder;
};

} // namespace kitloom::testing
