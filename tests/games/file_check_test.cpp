// The checks of a chosen image or TEX file where every system behaves alike. Attributes
// that each system tells its own way are tested in file_check_posix_test.cpp and
// file_check_windows_test.cpp.
#include "file_check_fixtures.h"

#include <array>

#include "disc/image_journal.h"
#include "platform/file.h"
#include "support/journal_bytes.h"
#include "support/system_quirks.h"

namespace kitloom::games {
namespace {

// Image verdicts are tested with a small expected size: the rules are the same for the
// real sizes, which only a sparse file could reach cheaply.
struct ImageCase {
    const char* name;
    std::size_t size;
    bool signature;
    std::uint32_t expected;
    std::optional<Answer> answer; // nothing: no question may be asked
    CheckResult result;
    const char* question; // nullptr when none
};

class ImageVerdict : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageVerdict, AsksWhatTheFileDeservesAndKeepsTheAcceptedSize) {
    const ImageCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.Write("GAME.BIN", ImageBytes(c.size, c.signature));
    ScriptedPrompts prompts;
    if (c.answer) prompts.Answering(*c.answer);
    std::uint64_t expected = c.expected;

    EXPECT_EQ(testing::ConcludeImageCheck(prompts, CheckImageFile(path, expected), expected), c.result);
    EXPECT_EQ(prompts.unexpectedQuestions, 0);
    if (c.question == nullptr) {
        EXPECT_TRUE(prompts.shown.empty());
    } else {
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, c.question);
        EXPECT_EQ(prompts.shown[0].caption, "");
        EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
        EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
    }
    EXPECT_EQ(expected, c.result == CheckResult::Accepted ? std::uint64_t{c.size} : std::uint64_t{c.expected});
}

INSTANTIATE_TEST_SUITE_P(
    SizeAndSignature, ImageVerdict,
    ::testing::Values(
        ImageCase{"exact_raw", 4704, true, 4704, std::nullopt, CheckResult::Accepted, nullptr},
        ImageCase{"exact_not_raw_yes", 4704, false, 4704, Answer::Yes, CheckResult::Accepted, NotRawQuestion},
        ImageCase{"exact_not_raw_no", 4704, false, 4704, Answer::No, CheckResult::Declined, NotRawQuestion},
        ImageCase{"other_size_raw_yes", 7056, true, 471698304, Answer::Yes, CheckResult::Accepted,
                  "Error opening imagefilefile SOULD BE exatcly 471698304 bytes.\n\nDo you want to continue (at "
                  "your risk)?"},
        ImageCase{"other_size_raw_no", 7056, true, 460683888, Answer::No, CheckResult::Declined,
                  "Error opening imagefilefile SOULD BE exatcly 460683888 bytes.\n\nDo you want to continue (at "
                  "your risk)?"},
        ImageCase{"other_size_not_raw", 4096, false, 4704, Answer::Yes, CheckResult::Accepted,
                  "Error opening imagefilefile SOULD BE exatcly 4704 bytes e\nThe file SHOULD be a valid standard "
                  "BIN!\n\nDo you want to continue (at your risk)?"},
        // A file shorter than the signature can't carry it, even when its size is the expected one.
        ImageCase{"short_exact", 15, true, 15, Answer::No, CheckResult::Declined, NotRawQuestion},
        ImageCase{"empty", 0, false, 4704, Answer::No, CheckResult::Declined,
                  "Error opening imagefilefile SOULD BE exatcly 4704 bytes e\nThe file SHOULD be a valid standard "
                  "BIN!\n\nDo you want to continue (at your risk)?"}),
    [](const auto& info) { return std::string(info.param.name); });

// The check itself says nothing: its question, with the values that fill it, and the size
// that becomes the expected one are what it answers.
TEST(CheckImageFile, AnswersWithTheQuestionAndTheImageSize) {
    using messages::StringId;
    const struct {
        std::size_t size;
        bool signature;
        std::uint64_t expected;
        std::optional<StringId> question;
        std::vector<std::string> values;
    } cases[] = {{4704, true, 4704, std::nullopt, {}},
                 {4704, false, 4704, StringId::ImageNotStandard, {}},
                 {7056, true, 471698304, StringId::ImageSize, {"471698304"}},
                 {4096, false, 4704, StringId::ImageSizeNotStandard, {"4704"}}};
    for (const auto& c : cases) {
        TempFolder folder;
        const std::string path = folder.Write("GAME.BIN", ImageBytes(c.size, c.signature));
        const CheckAnswer check = CheckImageFile(path, c.expected);
        ASSERT_TRUE(check.has_value()) << c.size;
        EXPECT_EQ(check->size, c.size);
        EXPECT_TRUE(check->notices.empty());
        ASSERT_EQ(check->question.has_value(), c.question.has_value()) << c.size;
        if (!c.question) continue;
        EXPECT_EQ(check->question->Id(), c.question);
        EXPECT_EQ(check->question->Values(), c.values);
        EXPECT_EQ(check->question->icon, Icon::Error);
    }
}

// An interrupted change is rolled back before the image is looked at, and that is told
// first; a journal that must stay refuses the image with recovery's own words.
TEST(CheckImageFile, RecoveryIsToldBeforeTheCheckSaysAnything) {
    using messages::StringId;
    constexpr std::size_t SectorSize = 2352;
    TempFolder folder;
    const std::string path = folder.Write("GAME.BIN", ImageBytes(2 * SectorSize, false));
    const std::string journal = disc::JournalPath(path);
    const std::vector<std::uint8_t> original(SectorSize, 0x11);
    testing::WriteBytes(journal,
                        testing::EncodeJournal({2 * SectorSize, {{SectorSize, original, std::nullopt}}, std::nullopt}));

    ScriptedPrompts prompts;
    prompts.Answering(Answer::No);
    const CheckAnswer check = CheckImageFile(path, 2 * SectorSize);
    ASSERT_TRUE(check.has_value());
    ASSERT_EQ(check->notices.size(), 1u);
    EXPECT_EQ(check->notices[0].Id(), StringId::JournalRolledBack);
    EXPECT_EQ(check->notices[0].Values(), std::vector<std::string>{path});
    ASSERT_TRUE(check->question.has_value());
    EXPECT_EQ(check->question->Id(), StringId::ImageNotStandard);
    EXPECT_FALSE(fs::exists(journal));
    const auto image = testing::ReadBytes(path);
    EXPECT_TRUE(std::equal(original.begin(), original.end(), image.begin() + SectorSize)) << "not rolled back";
    // The shell shows the notice, then asks.
    EXPECT_EQ(testing::Conclude(prompts, check), CheckResult::Declined);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
    EXPECT_NE(prompts.shown[0].text.find(path), std::string::npos);
    EXPECT_EQ(prompts.shown[1].text, NotRawQuestion);

    // A journal kept for an image of another size: nothing may be written while it is there.
    testing::WriteBytes(journal, testing::EncodeJournal({3 * SectorSize, {}, std::nullopt}));
    const CheckAnswer refused = CheckImageFile(path, 2 * SectorSize);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().result, CheckResult::Refused);
    EXPECT_EQ(refused.error().error.Id(), StringId::JournalOfAnotherImage);
    EXPECT_EQ(refused.error().error.Values(), std::vector<std::string>{journal});
    EXPECT_TRUE(fs::exists(journal));
}

TEST(Refusals, AreTheKindAndTheTextNamingTheFile) {
    using messages::StringId;
    TempFolder folder;
    const std::string missing = folder.File("NOPE.BIN");
    const std::string directory = folder.File("DIR.BIN");
    fs::create_directory(directory);
    const struct {
        std::string path;
        FileKind kind;
        StringId id;
    } cases[] = {{missing, FileKind::Image, StringId::ImageNotFound},
                 {missing, FileKind::Tex, StringId::CustomTexNotFound},
                 {directory, FileKind::Image, StringId::ImageAttributes},
                 {directory, FileKind::Tex, StringId::CustomTexAttributes}};
    for (const auto& c : cases) {
        const CheckAnswer check = c.kind == FileKind::Image ? CheckImageFile(c.path, 4704) : CheckCustomTexFile(c.path);
        ASSERT_FALSE(check.has_value()) << c.path;
        EXPECT_EQ(check.error().result, CheckResult::Refused);
        EXPECT_EQ(check.error().error.Id(), c.id);
        EXPECT_EQ(check.error().error.Values(), std::vector<std::string>{c.path});
        ASSERT_EQ(check.error().error.Messages().size(), 1u);
        EXPECT_EQ(check.error().error.Messages()[0].icon, Icon::Error);
    }
}

TEST(CheckImageFile, AfterAcceptingAnotherSizeTheSecondImageOfThatSizeIsNotQuestioned) {
    TempFolder folder;
    const std::string first = folder.Write("A.BIN", ImageBytes(7056, true));
    const std::string second = folder.Write("B.BIN", ImageBytes(7056, true));
    ScriptedPrompts prompts;
    prompts.Answering(Answer::Yes);
    std::uint64_t expected = 471698304;
    ASSERT_EQ(testing::ConcludeImageCheck(prompts, CheckImageFile(first, expected), expected), CheckResult::Accepted);
    ASSERT_EQ(testing::ConcludeImageCheck(prompts, CheckImageFile(second, expected), expected), CheckResult::Accepted);
    EXPECT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(expected, 7056u);
}

// The size is compared whole: 4 GiB more than expected agrees in the low 32 bits only.
TEST(CheckImageFile, AnImageFourGibibytesLargerThanExpectedGetsTheSizeQuestion) {
    TempFolder folder;
    const std::string path = folder.Write("BIG.BIN", ImageBytes(4704, true));
    fs::resize_file(platform::PathFromUtf8(path), (std::uint64_t{1} << 32) + 4704);  // sparse: nothing is stored
    ScriptedPrompts prompts;
    prompts.Answering(Answer::No);
    std::uint64_t expected = 4704;
    EXPECT_EQ(testing::ConcludeImageCheck(prompts, CheckImageFile(path, expected), expected), CheckResult::Declined);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "Error opening imagefilefile SOULD BE exatcly 4704 bytes.\n\nDo you want to continue (at your risk)?");
    EXPECT_EQ(expected, 4704u);
}

TEST(Refusals, HiddenFilesAndFoldersAreRefusedForBothKinds) {
    TempFolder folder;
    const std::string hidden = testing::WriteHiddenFile(folder, "HIDDEN.BIN", ImageBytes(4704, true));
    const std::string directory = folder.File("DIR.BIN");
    fs::create_directory(directory);
    for (const std::string& path : {hidden, directory}) {
        ScriptedPrompts image, tex;
        EXPECT_EQ(Check(FileKind::Image, path, image), CheckResult::Refused) << path;
        ExpectSingleRefusal(image, ImageAttributes);
        EXPECT_EQ(Check(FileKind::Tex, path, tex), CheckResult::Refused) << path;
        ExpectSingleRefusal(tex, TexAttributes);
    }
}

// A file with no write permission bit is read-only for everybody, root included, as the
// read-only attribute would be; the image check refuses it whoever runs the program.
TEST(Refusals, ImageWithoutWritePermissionIsRefusedForEveryUser) {
    TempFolder folder;
    const std::string image = folder.Write("NOWRITE.BIN", ImageBytes(4704, true));
    fs::permissions(platform::PathFromUtf8(image), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ScriptedPrompts prompts;
    EXPECT_EQ(Check(FileKind::Image, image, prompts), CheckResult::Refused);
    ExpectSingleRefusal(prompts, ImageAttributes);
}

TEST(Refusals, MissingFile) {
    TempFolder folder;
    const std::string missing = folder.File("NOPE.BIN");
    for (auto [kind, text] : {std::pair{FileKind::Image, "Error opening imagefile!\nFile not found!"},
                              std::pair{FileKind::Tex, "Error opening file to read!\nFile not found!"}}) {
        ScriptedPrompts prompts;
        EXPECT_EQ(Check(kind, missing, prompts), CheckResult::Refused);
        ExpectSingleRefusal(prompts, text);
    }
}

std::vector<std::uint8_t> TexHeader() {
    std::vector<std::uint8_t> header(48);
    for (std::size_t k = 0; k < 12; ++k) {
        header[4 * k] = static_cast<std::uint8_t>(0x10 + k);
        header[4 * k + 2] = 0x0F;
        header[4 * k + 3] = 0x80;
    }
    return header;
}

struct TexCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<Answer> answer;
    CheckResult result;
};
class TexVerdict : public ::testing::TestWithParam<TexCase> {};

TEST_P(TexVerdict, AsksOnlyWhenTheHeaderBreaksTheRule) {
    const TexCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.Write("CUSTOM.BIN", c.bytes);
    ScriptedPrompts prompts;
    if (c.answer) prompts.Answering(*c.answer);
    EXPECT_EQ(testing::Conclude(prompts, CheckCustomTexFile(path)), c.result);
    EXPECT_EQ(prompts.unexpectedQuestions, 0);
    if (!c.answer) {
        EXPECT_TRUE(prompts.shown.empty());
    } else {
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, TexQuestion);
        EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
        EXPECT_EQ(prompts.shown[0].buttons, Buttons::YesNo);
    }
}

TEST(CheckCustomTexFile, AsksWithTheTexQuestionOnlyForABrokenHeader) {
    TempFolder folder;
    std::vector<std::uint8_t> broken = TexHeader();
    broken[2] = 0x0E;
    const CheckAnswer good = CheckCustomTexFile(folder.Write("GOOD.BIN", TexHeader()));
    const CheckAnswer bad = CheckCustomTexFile(folder.Write("BAD.BIN", broken));
    ASSERT_TRUE(good.has_value());
    ASSERT_TRUE(bad.has_value());
    EXPECT_FALSE(good->question.has_value());
    EXPECT_EQ(good->size, 48u);
    ASSERT_TRUE(bad->question.has_value());
    EXPECT_EQ(bad->question->Id(), messages::StringId::TexNotStandard);
    EXPECT_EQ(bad->question->icon, Icon::Error);
}

std::vector<std::uint8_t> With(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

std::vector<std::uint8_t> Shortened(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    HeaderRule, TexVerdict,
    ::testing::Values(TexCase{"valid", TexHeader(), std::nullopt, CheckResult::Accepted},
                      // Entry 6 is never looked at.
                      TexCase{"entry6_anything", With(With(TexHeader(), 26, 0x00), 27, 0xFF), std::nullopt,
                              CheckResult::Accepted},
                      TexCase{"entry11_800E_yes", With(TexHeader(), 46, 0x0E), Answer::Yes, CheckResult::Accepted},
                      TexCase{"entry0_800E_no", With(TexHeader(), 2, 0x0E), Answer::No, CheckResult::Declined},
                      TexCase{"short_47_bytes", Shortened(TexHeader(), 47), Answer::No, CheckResult::Declined},
                      TexCase{"empty", {}, Answer::Yes, CheckResult::Accepted}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kitloom::games
