#include "composer_fixture.h"

#include "support/write_failure.h"

namespace kitloom::composer {
namespace {

// --- Inputs and messages ---

struct InputCase {
    const char* name;
    bool newFileChosen;
    bool allValid;
    const char* text;
};
class ComposerInputCheck : public ::testing::TestWithParam<InputCase> {};

TEST_P(ComposerInputCheck, RefusesIncompleteInputsBeforeAsking) {
    const InputCase& c = GetParam();
    ComposerInputs inputs;
    inputs.newFileChosen = c.newFileChosen;
    inputs.newFilePath = c.newFileChosen ? "/nonexistent/new.bin" : "";
    for (std::size_t i = 0; i < SlotCount; ++i) inputs.components[i].valid = c.allValid || i != 9;
    testing::ScriptedPrompts prompts;
    EXPECT_FALSE(testing::Compose(inputs, prompts));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, c.text);
    EXPECT_EQ(prompts.shown[0].caption, "Warning, error!");
    EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
}
INSTANTIATE_TEST_SUITE_P(
    FailureTexts, ComposerInputCheck,
    ::testing::Values(
        InputCase{"nothing", false, false,
                  "Invalid Params!\n\nNew TEX file name and shirte files missed or incorrect!"},
        InputCase{"no_new_file", false, true, "Invalid Params!\n\nNew TEX file not specified or incorrect!"},
        InputCase{"one_source_missing", true, false,
                  "Invalid Params!\n\nNew TEX file missed or not all shirts specified!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same refusals as values: the first text names the kind, the second says which.
TEST(CheckComposeInputs, RefusalIsInvalidParamsAndWhatIsMissing) {
    using messages::StringId;
    const struct {
        bool newFileChosen;
        bool allValid;
        StringId what;
    } cases[] = {{false, false, StringId::ComposeNothingChosen},
                 {false, true, StringId::ComposeNoNewFile},
                 {true, false, StringId::ComposeSourceMissing}};
    for (const auto& c : cases) {
        ComposerInputs inputs;
        inputs.newFileChosen = c.newFileChosen;
        for (std::size_t i = 0; i < SlotCount; ++i) inputs.components[i].valid = c.allValid || i != 9;
        const auto usable = CheckComposeInputs(inputs);
        ASSERT_FALSE(usable.has_value());
        ASSERT_EQ(usable.error().Messages().size(), 1u);
        const messages::Message& refusal = usable.error().Messages()[0];
        EXPECT_EQ(refusal.Id(), StringId::InvalidParams);
        EXPECT_TRUE(refusal.Has(c.what));
        EXPECT_EQ(refusal.caption, StringId::WarningCaption);
        EXPECT_EQ(refusal.icon, Icon::Error);
    }
    ComposerInputs complete = AllFrom("S.BIN", "N.BIN");
    EXPECT_TRUE(CheckComposeInputs(complete).has_value());
}

TEST(ComposeQuestion, IsTheSummaryWithEveryPathAndPartAsValues) {
    ComposerInputs inputs = AllFrom("S.BIN", "N.BIN");
    inputs.components[9].sourcePath = "MF.BIN";
    const messages::Message question = ComposeQuestion(inputs);
    EXPECT_EQ(question.Id(), messages::StringId::ComposeSummary);
    EXPECT_EQ(question.icon, Icon::Information);
    EXPECT_FALSE(question.caption.has_value());
    const std::vector<std::string> expected{"N.BIN",  "S.BIN", "P1", "S.BIN", "P1", "S.BIN", "P2", "S.BIN",
                                            "P2",     "S.BIN", "G1", "S.BIN", "G2", "S.BIN", "S1", "S.BIN",
                                            "S2",     "S.BIN", "MF.BIN", "MF", "S.BIN"};
    EXPECT_EQ(question.Values(), expected);
}

TEST_F(Composer, StepsSayWhatHappenedAsValues) {
    using messages::StringId;
    // Nothing where the new file goes, and a TEX file there: no question.
    EXPECT_FALSE(ReplaceQuestion(newPath).has_value());
    testing::WriteBytes(newPath, OldTexFile());
    EXPECT_FALSE(ReplaceQuestion(newPath).has_value());
    // Anything else is named with its size.
    testing::WriteBytes(newPath, Bytes(20, 0));
    const auto replace = ReplaceQuestion(newPath);
    ASSERT_TRUE(replace.has_value());
    EXPECT_EQ(replace->Id(), StringId::ReplaceNonTexFile);
    EXPECT_EQ(replace->Values(), (std::vector<std::string>{newPath, "20"}));
    EXPECT_EQ(replace->icon, Icon::Information);

    const auto made = MakeTexFile(AllFrom(sourcePath, newPath));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->Id(), StringId::ComposeSucceeded);
    EXPECT_EQ(made->caption, StringId::SuccessCaption);
    EXPECT_EQ(testing::ReadBytes(newPath), source);

    // Refusals of the assembly, each followed by "nothing was written".
    ComposerInputs badPart = AllFrom(sourcePath, newPath);
    badPart.components[1].part = 7;
    const std::string gone = folder.File("GONE.BIN");
    ComposerInputs vanished = AllFrom(sourcePath, newPath);
    vanished.components[10].sourcePath = gone;
    const struct {
        ComposerInputs inputs;
        StringId id;
        std::vector<std::string> values;
        bool warning;
    } refusals[] = {{badPart, StringId::InvalidPart, {"7", "Players Palette Shirt 1"}, true},
                    {vanished, StringId::SourceUnreadable, {gone}, false}};
    for (const auto& r : refusals) {
        const auto assembled = AssembleTexFile(r.inputs);
        ASSERT_FALSE(assembled.has_value()) << r.values[0];
        EXPECT_EQ(assembled.error().Id(), r.id);
        EXPECT_EQ(assembled.error().Values(), r.values);
        EXPECT_TRUE(assembled.error().Has(StringId::NoFileWritten));
        EXPECT_EQ(assembled.error().Messages()[0].icon, Icon::Error);
        EXPECT_EQ(assembled.error().Messages()[0].caption,
                  r.warning ? std::optional(StringId::WarningCaption) : std::nullopt);
        EXPECT_FALSE(MakeTexFile(r.inputs).has_value());
    }
    EXPECT_EQ(testing::ReadBytes(newPath), source) << "a refused composition wrote";
}

TEST(ComposeSummary, ListsTheTwentyOneValuesInOrder) {
    ComposerInputs inputs;
    inputs.newFilePath = "C:\\new 100%s.bin";
    for (std::size_t i = 0; i < SlotCount; ++i) inputs.components[i].sourcePath = std::string("S").append(std::to_string(i));
    SetPart(inputs, 9, 0);
    EXPECT_EQ(ComposeSummary(inputs),
              "File to make : C:\\new 100%s.bin\n\nThis file will be created with those components:\n\n"
              "Players+GoalKeepers Texture Shirt 1 :\tS0 [P1]\n"
              "Palette of Players Shirt 1 : \tS1 [P1]\n"
              "Players+GoalKeepers Texture Shirt 2 :\tS2 [P2]\n"
              "Palette of Players Shirt 2 : \tS3 [P2]\n"
              "Palette of GoalKeepers Shirt 1 : \tS4 [G1]\n"
              "Palette of GoalKeepers Shirt 2 : \tS5 [G2]\n"
              "Captain Strip Palette 1 : S6 [S1]\n"
              "Captain Strip Palette 2 : S7 [S2]\n"
              "Mini Flags Texture : \t\tS8\n"
              "Mini Flags Palette : \t\tS9 [P1]\n"
              "Refree Texture : \t\t\tS10\n\nOK to Proceed?");
}

TEST_F(Composer, NoToTheConfirmationWritesAndShowsNothingMore) {
    prompts.Answering(Answer::No);
    EXPECT_FALSE(testing::Compose(AllFrom(sourcePath, newPath), prompts));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].icon, Icon::Information);
    EXPECT_EQ(prompts.shown[0].caption, "");
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
    EXPECT_FALSE(std::filesystem::exists(newPath));
}

// --- Composition ---

TEST_F(Composer, OneSourceWithDefaultPartsIsReproducedByteForByte) {
    Bytes withTail = source;
    withTail.insert(withTail.end(), {1, 2, 3, 4}); // bytes after the referee texture are dropped
    testing::WriteBytes(sourcePath, withTail);
    ASSERT_TRUE(ComposeAllFromSource());
    EXPECT_EQ(testing::ReadBytes(newPath), source);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].text, "\nNew TEX file succesully created!\n\n");
    EXPECT_EQ(prompts.shown[1].caption, "Operation succesfully completed!");
    EXPECT_EQ(prompts.shown[1].icon, Icon::Information);
    EXPECT_EQ(prompts.unexpectedQuestions, 0);
}

TEST_F(Composer, OtherPartsLandInTheirSlotsBlocks) {
    // Slot 0 takes the shirt 2 texture (block 5); the mini flags palette slot takes the players'
    // palette of shirt 1 (block 3). Every other slot comes from a second file.
    const std::array<std::size_t, 11> otherLengths{40, 24, 26, 28, 30, 32, 34, 36, 38, 22, 44};
    const auto otherBlocks = testing::PatternBlocks(otherLengths, 2);
    const std::string otherPath = folder.File("TEX_09.BIN");
    testing::WriteBytes(otherPath, testing::MakeTexFile(otherBlocks, 0xAABBCCDD));

    ComposerInputs inputs = AllFrom(otherPath, newPath);
    inputs.components[0].sourcePath = sourcePath;
    SetPart(inputs, 0, 1);
    inputs.components[9].sourcePath = sourcePath;
    SetPart(inputs, 9, 0);
    prompts.Answering(Answer::Yes);
    ASSERT_TRUE(testing::Compose(inputs, prompts));
    EXPECT_NE(prompts.shown[0].text.find("Mini Flags Palette : \t\t" + sourcePath + " [P1]\n"), std::string::npos);
    EXPECT_NE(prompts.shown[0].text.find("Texture Shirt 1 :\t" + sourcePath + " [P2]\n"), std::string::npos);

    // Expected: the other file's blocks, with block 1 and block 10 replaced.
    auto expectedBlocks = otherBlocks;
    expectedBlocks[0] = blocks[4];
    expectedBlocks[9] = blocks[2];
    std::array<std::size_t, 11> expectedLengths = otherLengths;
    expectedLengths[0] = lengths[4];
    expectedLengths[9] = lengths[2];
    const Bytes made = testing::ReadBytes(newPath);
    // E6 and the marks come from slot 0's source, the pointers are rewritten, position
    // halfwords are rebuilt: exactly a well-formed file of these blocks.
    EXPECT_EQ(made, testing::MakeTexFile(expectedBlocks, 0x00C0FFEE));
    EXPECT_EQ(ReadLe16(made, 0), 16 + lengths[4]);                        // E0 ends block 1
    EXPECT_EQ(ReadLe16(made, 48 + lengths[4] - 20), 48);                   // its position halfword
    const std::size_t block10 = BlockOffset(expectedLengths, 9);
    EXPECT_EQ(ReadLe16(made, 32), block10 + lengths[2] - 32);             // E8 ends block 10
    EXPECT_EQ(ReadLe16(made, block10 + lengths[2] - 20), block10);
}

TEST_F(Composer, NewFileMayBeOneOfItsSources) {
    // Every source is read whole before the new file is written, as `sort -o f f` reads f:
    // composing over a source gives the bytes composing into a new file gives.
    ComposerInputs intoNew = AllFrom(sourcePath, newPath);
    SetPart(intoNew, 4, 0); // goalkeepers' palette 1 from the players' palette 1
    prompts.Answering(Answer::Yes).Answering(Answer::Yes);
    ASSERT_TRUE(testing::Compose(intoNew, prompts));
    ComposerInputs inputs = intoNew;
    inputs.newFilePath = sourcePath;
    ASSERT_TRUE(testing::Compose(inputs, prompts));
    auto expected = blocks;
    expected[3] = blocks[2];
    EXPECT_EQ(testing::ReadBytes(sourcePath), testing::MakeTexFile(expected));
    EXPECT_EQ(testing::ReadBytes(sourcePath), testing::ReadBytes(newPath));
}

// What lies where the new file goes. A TEX file is replaced as the summary says; anything
// else (a disc image chosen by mistake) only after a question that names it and its size.
struct ExistingCase {
    const char* name;
    Bytes bytes;
    bool asks;
};
class ComposerOverExisting : public Composer, public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(ComposerOverExisting, AsksBeforeReplacingAnythingButATexFile) {
    const Bytes& old = GetParam().bytes;
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        testing::WriteBytes(newPath, old);
        prompts.shown.clear();
        prompts.answers.clear();
        prompts.Answering(Answer::Yes);
        if (GetParam().asks) prompts.Answering(answer);
        const bool made = testing::Compose(AllFrom(sourcePath, newPath), prompts);
        EXPECT_EQ(prompts.unexpectedQuestions, 0);
        if (!GetParam().asks) {
            EXPECT_TRUE(made);
            EXPECT_EQ(prompts.shown.size(), 2u); // the summary and the success
            EXPECT_EQ(testing::ReadBytes(newPath), source);
            break;
        }
        ASSERT_GE(prompts.shown.size(), 2u);
        EXPECT_EQ(prompts.shown[1].buttons, Buttons::YesNo);
        EXPECT_EQ(prompts.shown[1].text, newPath + " exists already and is not a TEX file (" +
                                             std::to_string(old.size()) + " bytes). Replace it with the new TEX file?");
        EXPECT_EQ(made, answer == Answer::Yes);
        EXPECT_EQ(testing::ReadBytes(newPath), answer == Answer::Yes ? source : old);
        if (answer == Answer::No) {
            EXPECT_EQ(prompts.shown.size(), 2u) << "nothing more after No";
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "stray files";
    }
}

Bytes AnotherTex() { return testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 9)); }

Bytes TexThenPadding(std::size_t size) {
    Bytes bytes = AnotherTex();
    bytes.resize(size, 0x5A);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ComposerOverExisting,
    ::testing::Values(ExistingCase{"TexFile", AnotherTex(), false},
                      ExistingCase{"BreaksTheHeaderRule", testing::Pattern(5000, 4), true},
                      ExistingCase{"ShorterThanAHeader", Bytes(20, 0), true},
                      ExistingCase{"EmptyFile", Bytes{}, true},
                      // A valid header at the start of a file no TEX file can be, as an image of
                      // several hundred megabytes would be in miniature.
                      ExistingCase{"LargerThanATexFile", TexThenPadding(65536), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Composer, SourceShorterThanItsHeaderClaimsLeavesZeros) {
    const std::size_t referee = BlockOffset(lengths, 10);
    testing::WriteBytes(sourcePath, Bytes(source.begin(), source.begin() + static_cast<long>(referee + 10)));
    ASSERT_TRUE(ComposeAllFromSource());
    const Bytes made = testing::ReadBytes(newPath);
    ASSERT_EQ(made.size(), source.size());
    EXPECT_TRUE(std::equal(made.begin(), made.begin() + static_cast<long>(referee + 10), source.begin()));
    EXPECT_EQ(ReadLe16(made, source.size() - 20), referee); // rewritten even in the zeros
    EXPECT_EQ(made[source.size() - 1], 0);
}

TEST_F(Composer, ShortBlockNeverWritesItsPositionIntoTheHeader) {
    lengths[0] = 2; // the first block's position halfword would fall on E7's mark
    RemakeSource();
    ASSERT_TRUE(ComposeAllFromSource());
    const Bytes made = testing::ReadBytes(newPath);
    EXPECT_TRUE(CheckTexHeader(made));
    EXPECT_EQ(made, source);
}

TEST_F(Composer, ShortLaterBlockWritesItsPositionIntoTheBlockBefore) {
    lengths[1] = 4; // block 2: position halfword 16 bytes into block 1
    RemakeSource();
    ASSERT_TRUE(ComposeAllFromSource());
    const Bytes made = testing::ReadBytes(newPath);
    const std::size_t block2 = BlockOffset(lengths, 1);
    EXPECT_EQ(ReadLe16(made, block2 + 4 - 20), block2);
}

// --- Refusals that leave everything as it was ---

TEST_F(Composer, BlocksBeyondTheSizeLimitAreRefused) {
    // A file that just fits (48 + 65487 bytes), and one whose shirt 2 texture is 20 bytes
    // longer: taking that texture instead pushes the composition past 65535 bytes.
    std::array<std::size_t, 11> big{};
    big.fill(20);
    big[10] = 65535 - 48 - 10 * 20;
    const std::string bigPath = folder.File("BIG.BIN");
    testing::WriteBytes(bigPath, testing::MakeTexFile(testing::PatternBlocks(big, 3)));
    std::array<std::size_t, 11> small{};
    small.fill(20);
    small[4] = 40; // a second texture part longer than the big file's
    const std::string smallPath = folder.File("SMALL.BIN");
    testing::WriteBytes(smallPath, testing::MakeTexFile(testing::PatternBlocks(small, 4)));
    ComposerInputs inputs = AllFrom(bigPath, newPath);
    inputs.components[2].sourcePath = smallPath; // shirt 2 texture of 40 bytes instead of 20
    std::filesystem::remove(sourcePath);
    ExpectRefused(inputs, "too large");
}

TEST_F(Composer, BlockEndingBeforeItsStartIsRefused) {
    Bytes broken = source;
    WriteLe16(broken, 4 * 4, 10); // E4: goalkeepers' palette 1 ends at 10
    testing::WriteBytes(sourcePath, broken);
    ExpectRefused(AllFrom(sourcePath, newPath), "Goalkeppers Palette Shirt 1");
}

TEST_F(Composer, VanishedSourceIsReportedAndExistingFileSurvives) {
    const Bytes old = OldTexFile();
    testing::WriteBytes(newPath, old);
    ComposerInputs inputs = AllFrom(sourcePath, newPath);
    inputs.components[10].sourcePath = folder.File("GONE.BIN");
    prompts.Answering(Answer::Yes);
    EXPECT_FALSE(testing::Compose(inputs, prompts));
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_NE(prompts.shown[1].text.find(folder.File("GONE.BIN")), std::string::npos);
    EXPECT_EQ(testing::ReadBytes(newPath), old);
}

TEST_F(Composer, FailedWriteLeavesTheOldFileWhole) {
    const Bytes old = OldTexFile();
    testing::WriteBytes(newPath, old);
    bool made = false;
    {
        // Files may not grow past 100 bytes, below the new file's size (or, on Windows, the
        // old file is held open so that nothing can take its place).
        const testing::BlockedReplacement blocked(platform::PathFromUtf8(newPath), 100);
        ASSERT_TRUE(blocked.Active());
        made = ComposeAllFromSource();
    }

    EXPECT_FALSE(made);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_NE(prompts.shown[1].text.find(newPath), std::string::npos);
    EXPECT_EQ(testing::ReadBytes(newPath), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2) << "temporary file left";
}

} // namespace
} // namespace kitloom::composer
