#include <gtest/gtest.h>

#include "composer/tex_format.h"
#include "support/scripted_prompts.h"
#include "support/shell_steps.h"
#include "support/system_quirks.h"
#include "support/tex_fixture.h"

namespace kitloom::composer {
namespace {

using messages::Answer;
using messages::Icon;
using testing::Bytes;

Bytes MarkedHeader() {
    Bytes header(48, 0);
    for (std::size_t k = 0; k < 12; ++k) {
        if (k == 6) continue;
        header[4 * k + 2] = 0x0F;
        header[4 * k + 3] = 0x80;
        header[4 * k] = static_cast<std::uint8_t>(0x10 + k); // low halfword 0x0010 + k
    }
    return header;
}

// --- Header rule ---

TEST(CheckTexHeader, IgnoresEntry6AndLowHalfwords) {
    Bytes header = MarkedHeader();
    for (std::size_t i = 24; i < 28; ++i) header[i] = 0xAB;
    WriteLe16(header, 0, 0xFFFF);
    WriteLe16(header, 44, 0x800F);
    EXPECT_TRUE(CheckTexHeader(header));
}

class BrokenMark : public ::testing::TestWithParam<std::size_t> {};
TEST_P(BrokenMark, AnySinglePointerEntryWithout800FBreaksTheRule) {
    Bytes header = MarkedHeader();
    header[4 * GetParam() + 2] = 0x0E; // high halfword 0x800E
    EXPECT_FALSE(CheckTexHeader(header));
    header = MarkedHeader();
    header[4 * GetParam() + 3] = 0x00;
    EXPECT_FALSE(CheckTexHeader(header));
}
INSTANTIATE_TEST_SUITE_P(EveryPointerEntry, BrokenMark,
                         ::testing::Values(0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 10u, 11u));

TEST(CheckTexHeader, ShortHeaderBreaksTheRule) {
    const Bytes header = MarkedHeader();
    EXPECT_FALSE(CheckTexHeader(ByteSpan(header).first(47)));
    EXPECT_FALSE(CheckTexHeader({}));
}

// --- Pointer numbering ---

TEST(PointerValue, PlainHeaderReadsLowHalfwordsSkippingEntry6) {
    const Bytes header = MarkedHeader();
    EXPECT_EQ(PointerValue(header, 0), 16);
    for (unsigned n = 1; n <= 6; ++n) EXPECT_EQ(PointerValue(header, n), 0x10 + n - 1) << n;
    for (unsigned n = 7; n <= 11; ++n) EXPECT_EQ(PointerValue(header, n), 0x10 + n) << n;
}

TEST(PointerValue, MarkInEntry6ShiftsTheLaterPointers) {
    Bytes header = MarkedHeader();
    WriteLe16(header, 24, 0x0777);
    WriteLe16(header, 26, 0x800F);
    for (unsigned n = 1; n <= 6; ++n) EXPECT_EQ(PointerValue(header, n), 0x10 + n - 1) << n;
    EXPECT_EQ(PointerValue(header, 7), 0x0777);
    for (unsigned n = 8; n <= 11; ++n) EXPECT_EQ(PointerValue(header, n), 0x10 + n - 1) << n; // E7..E10
}

TEST(PointerValue, LowHalfword800FCountsAsAMark) {
    Bytes header = MarkedHeader();
    WriteLe16(header, 4, 0x800F); // E1's low halfword
    EXPECT_EQ(PointerValue(header, 1), 0x10);   // E0 low, before E0's mark
    EXPECT_EQ(PointerValue(header, 2), 0x800F); // the halfword before E1's low: E0's mark
    EXPECT_EQ(PointerValue(header, 3), 0x800F); // E1's low (a mark itself) before E1's high
}

TEST(PointerValue, MarkInFirstHalfwordGivesZero) {
    Bytes header(48, 0);
    WriteLe16(header, 0, 0x800F);
    EXPECT_EQ(PointerValue(header, 1), 0);
}

TEST(PointerValue, FewerMarksThanAskedStaysInsideTheHeader) {
    const Bytes zeros(48, 0);
    EXPECT_EQ(PointerValue(zeros, 0), 16);
    for (unsigned n = 1; n <= 11; ++n) EXPECT_EQ(PointerValue(zeros, n), 0) << n;

    Bytes header = MarkedHeader();
    header.resize(20); // only E0..E4 marked; the span ends with the data
    EXPECT_EQ(PointerValue(header, 5), 0x14);
    EXPECT_EQ(PointerValue(header, 6), 0);
    EXPECT_EQ(PointerValue(header, 12), 0);

    // A twelfth mark (here in E6) is never a pointer.
    Bytes twelve = MarkedHeader();
    WriteLe16(twelve, 26, 0x800F);
    EXPECT_EQ(PointerValue(twelve, 12), 0);
}

TEST(BlockRange, FindsEveryBlockOfABuiltFile) {
    const auto blocks = testing::PatternBlocks(testing::SmallTexBlockLengths, 1);
    const Bytes file = testing::MakeTexFile(blocks);
    std::size_t fileOffset = 48;
    for (std::size_t b = 0; b < TexBlocks.size(); ++b) {
        const TexRange range = BlockRange(file, TexBlocks[b].fromPointer, TexBlocks[b].toPointer);
        EXPECT_EQ(range.FileStart(), fileOffset) << "block " << b + 1;
        EXPECT_EQ(range.Length(), blocks[b].size()) << "block " << b + 1;
        EXPECT_EQ(TexBlocks[b].endEntry, testing::TexEndEntryOfBlock[b]);
        fileOffset += blocks[b].size();
    }
    // The part tables name the same pointer pairs as the blocks they stand for.
    for (const auto& part : TextureParts) {
        EXPECT_EQ(part.fromPointer, TexBlocks[part.block - 1].fromPointer) << part.abbreviation;
        EXPECT_EQ(part.toPointer, TexBlocks[part.block - 1].toPointer) << part.abbreviation;
    }
    for (const auto& part : PaletteParts) {
        EXPECT_EQ(part.fromPointer, TexBlocks[part.block - 1].fromPointer) << part.abbreviation;
        EXPECT_EQ(part.toPointer, TexBlocks[part.block - 1].toPointer) << part.abbreviation;
    }
    // One list of part names serves both kinds: the textures are named like the first palettes.
    for (std::size_t i = 0; i < TextureParts.size(); ++i)
        EXPECT_STREQ(TextureParts[i].abbreviation, PaletteParts[i].abbreviation);
}

// --- The source file check ---

struct CheckCase {
    const char* name;
    enum Make { Valid, BadMark, Short, Missing, Folder, Hidden } make;
    std::optional<Answer> answer; // the answer to the question, when one is asked
    bool accepted;
    const char* textEnd; // how the one message ends; empty for none
};

class CheckTexFileVerdict : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTexFileVerdict, AcceptsRefusesOrAsks) {
    const CheckCase& c = GetParam();
    testing::TempFolder folder;
    std::string path = folder.File("TEX_01.BIN");
    const Bytes good = testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 2));
    switch (c.make) {
    case CheckCase::Valid: testing::WriteBytes(path, good); break;
    case CheckCase::BadMark: {
        Bytes bad = good;
        bad[4 * 8 + 2] = 0x0E;
        testing::WriteBytes(path, bad);
        break;
    }
    case CheckCase::Short: testing::WriteBytes(path, Bytes(good.begin(), good.begin() + 47)); break;
    case CheckCase::Missing: break;
    case CheckCase::Folder: std::filesystem::create_directory(path); break;
    case CheckCase::Hidden:
        path = testing::WriteHiddenFile(folder, "TEX_01.BIN", good);
        break;
    }
    const bool isFile = std::filesystem::is_regular_file(path);
    const Bytes before = isFile ? testing::ReadBytes(path) : Bytes{};

    testing::ScriptedPrompts prompts;
    if (c.answer) prompts.Answering(*c.answer);
    EXPECT_EQ(testing::Conclude(prompts, CheckTexFile(path)) == messages::CheckResult::Accepted, c.accepted);
    EXPECT_EQ(prompts.unexpectedQuestions, 0);
    EXPECT_TRUE(prompts.answers.empty());
    if (std::string(c.textEnd).empty()) {
        EXPECT_TRUE(prompts.shown.empty());
    } else {
        ASSERT_EQ(prompts.shown.size(), 1u);
        const auto& shown = prompts.shown[0];
        EXPECT_EQ(shown.icon, Icon::Error);
        EXPECT_EQ(shown.caption, "");
        EXPECT_EQ(shown.buttons, c.answer ? messages::Buttons::YesNo : messages::Buttons::Ok);
        if (c.answer) {
            EXPECT_EQ(shown.text, "Error opening TEX file!\nThe file SHOULD be a valid standard TEX BIN!\n\nDo you "
                                  "want to continue (at your risk)?");
        } else {
            EXPECT_EQ(shown.text, "Error opening file :\n" + path + "\n" + c.textEnd);
        }
    }
    if (isFile) {
        EXPECT_EQ(testing::ReadBytes(path), before); // never written
    }
}

// The composer's own texts for a source it refuses, as values: the kind of refusal, the
// text and the path that fills it.
TEST(CheckTexFile, RefusalsCarryTheComposerTextsAndThePath) {
    using messages::StringId;
    testing::TempFolder folder;
    const std::string missing = folder.File("NOPE.BIN");
    const std::string directory = folder.File("DIR.BIN");
    std::filesystem::create_directory(directory);
    for (const auto& [path, id] : {std::pair{missing, StringId::TexSourceNotFound},
                                   std::pair{directory, StringId::TexSourceInvalid}}) {
        const messages::CheckAnswer check = CheckTexFile(path);
        ASSERT_FALSE(check.has_value()) << path;
        EXPECT_EQ(check.error().result, messages::CheckResult::Refused);
        EXPECT_EQ(check.error().error.Id(), id);
        EXPECT_EQ(check.error().error.Values(), std::vector<std::string>{path});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, CheckTexFileVerdict,
    ::testing::Values(CheckCase{"valid", CheckCase::Valid, {}, true, ""},
                      CheckCase{"bad_mark_yes", CheckCase::BadMark, Answer::Yes, true, "?"},
                      CheckCase{"bad_mark_no", CheckCase::BadMark, Answer::No, false, "?"},
                      CheckCase{"short_file_asks", CheckCase::Short, Answer::No, false, "?"},
                      CheckCase{"missing", CheckCase::Missing, {}, false, "File NOT found!\n"},
                      CheckCase{"folder", CheckCase::Folder, {}, false, "Invalid File!\n"},
                      CheckCase{"hidden", CheckCase::Hidden, {}, false, "Invalid File!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::composer
