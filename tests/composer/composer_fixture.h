#pragma once
// The composer tests' fixture: a TEX source built in code in a fresh folder, and the
// inputs of Make File with every slot taken from it.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "composer/composer.h"
#include "platform/file.h"
#include "support/scripted_prompts.h"
#include "support/shell_steps.h"
#include "support/tex_fixture.h"

namespace kitloom::composer {

using messages::Answer;
using messages::Buttons;
using messages::Icon;
using testing::Bytes;

// Byte offset of block b (file order, 0-based) in a file built from `lengths`.
inline std::size_t BlockOffset(const std::array<std::size_t, 11>& lengths, std::size_t b) {
    std::size_t at = 48;
    for (std::size_t i = 0; i < b; ++i) at += lengths[i];
    return at;
}

inline ComposerInputs AllFrom(const std::string& source, const std::string& newFile) {
    ComposerInputs inputs;
    inputs.newFilePath = newFile;
    inputs.newFileChosen = true;
    for (auto& slot : inputs.components) {
        slot.sourcePath = source;
        slot.valid = true;
    }
    return inputs;
}

inline void SetPart(ComposerInputs& inputs, std::size_t slot, std::uint8_t part) {
    inputs.components[slot].part = part;
    inputs.components[slot].partName = PartAbbreviation(part);
}

class Composer : public ::testing::Test {
protected:
    testing::TempFolder folder;
    testing::ScriptedPrompts prompts;
    std::array<std::size_t, 11> lengths = testing::SmallTexBlockLengths;
    testing::TexBlockContents blocks = testing::PatternBlocks(lengths, 1);
    Bytes source = testing::MakeTexFile(blocks);
    std::string sourcePath = folder.File("TEX_08.BIN");
    std::string newPath = folder.File("Custom.bin");

    void SetUp() override { testing::WriteBytes(sourcePath, source); }

    // An older TEX file where the new one goes: replaced without a question.
    Bytes OldTexFile() const { return testing::MakeTexFile(testing::PatternBlocks(lengths, 5)); }

    // The source again, after a test changed the block lengths.
    void RemakeSource() {
        blocks = testing::PatternBlocks(lengths, 1);
        source = testing::MakeTexFile(blocks);
        testing::WriteBytes(sourcePath, source);
    }

    // Make File with every slot taken from the source, default parts, answering Yes.
    bool ComposeAllFromSource() {
        prompts.Answering(Answer::Yes);
        return testing::Compose(AllFrom(sourcePath, newPath), prompts);
    }

    // Runs Make File answering Yes, expecting one error message that mentions `needle`.
    void ExpectRefused(const ComposerInputs& inputs, const std::string& needle) {
        const auto filesBefore = std::distance(std::filesystem::directory_iterator(folder.Path()), {});
        prompts.Answering(Answer::Yes);
        EXPECT_FALSE(testing::Compose(inputs, prompts));
        ASSERT_EQ(prompts.shown.size(), 2u); // the confirmation, then the refusal
        EXPECT_EQ(prompts.shown[1].icon, Icon::Error);
        EXPECT_NE(prompts.shown[1].text.find(needle), std::string::npos) << prompts.shown[1].text;
        EXPECT_NE(prompts.shown[1].text.find("No file was written."), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(newPath));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), filesBefore) << "stray files";
    }
};

} // namespace kitloom::composer
