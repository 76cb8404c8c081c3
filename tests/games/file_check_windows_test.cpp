// The file checks' Windows side: the attribute byte read through GetFileAttributesExW,
// which the image check takes only when Normal or Archive, and the TEX checks (a swap's
// custom file, a composer source) when Normal, Archive or ReadOnly; and a file another
// program holds without sharing.
#include <windows.h>

#include "file_check_fixtures.h"
#include "composer/tex_format.h"
#include "support/system_quirks.h"
#include "support/tex_fixture.h"

namespace kitloom::games {
namespace {

void ExpectTakenOrRefused(CheckResult result, const ScriptedPrompts& prompts, bool taken, const char* refusal) {
    if (taken) {
        EXPECT_EQ(result, CheckResult::Accepted);
        EXPECT_TRUE(prompts.shown.empty());
    } else {
        EXPECT_EQ(result, CheckResult::Refused);
        ExpectSingleRefusal(prompts, refusal);
    }
}

struct AttributeCase {
    const char* name;
    DWORD attributes;
    bool imageTaken;
    bool texTaken; // as the custom file of a swap, and as a source of the composer
};
class Attributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(Attributes, DecideWhichKindOfFileIsTaken) {
    const AttributeCase& c = GetParam();
    if (const auto why = testing::AttributesBeyondThisSystem(c.attributes)) GTEST_SKIP() << *why;
    TempFolder folder;
    const std::string image = folder.Write("GAME.BIN", ImageBytes(4704, true));
    const std::string tex = folder.Write("TEAM.BIN", testing::MakeTexFile(testing::PatternBlocks(
                                                         testing::SmallTexBlockLengths, 1)));
    for (const std::string& path : {image, tex})
        ASSERT_TRUE(::SetFileAttributesW(platform::PathFromUtf8(path).c_str(), c.attributes));

    ScriptedPrompts imagePrompts, texPrompts;
    std::uint64_t expected = 4704;
    const CheckResult imageResult = testing::ConcludeImageCheck(imagePrompts, CheckImageFile(image, expected), expected);
    const CheckResult texResult = testing::Conclude(texPrompts, CheckCustomTexFile(tex));
    ScriptedPrompts sourcePrompts;
    const bool sourceTaken =
        testing::Conclude(sourcePrompts, composer::CheckTexFile(tex)) == messages::CheckResult::Accepted;
    for (const std::string& path : {image, tex})
        ::SetFileAttributesW(platform::PathFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);

    ExpectTakenOrRefused(imageResult, imagePrompts, c.imageTaken, ImageAttributes);
    ExpectTakenOrRefused(texResult, texPrompts, c.texTaken, TexAttributes);
    EXPECT_EQ(sourceTaken, c.texTaken);
    if (!c.texTaken) {
        ASSERT_EQ(sourcePrompts.shown.size(), 1u);
        EXPECT_EQ(sourcePrompts.shown[0].text, "Error opening file :\n" + tex + "\nInvalid File!\n");
    }
}

// The byte must be exactly one of the allowed values: read-only with archive is neither.
INSTANTIATE_TEST_SUITE_P(
    Byte, Attributes,
    ::testing::Values(AttributeCase{"normal", FILE_ATTRIBUTE_NORMAL, true, true},
                      AttributeCase{"archive", FILE_ATTRIBUTE_ARCHIVE, true, true},
                      AttributeCase{"read_only", FILE_ATTRIBUTE_READONLY, false, true},
                      AttributeCase{"read_only_archive", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false, false},
                      AttributeCase{"hidden", FILE_ATTRIBUTE_HIDDEN, false, false},
                      AttributeCase{"hidden_archive", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false, false},
                      AttributeCase{"system_archive", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, false, false},
                      AttributeCase{"not_indexed_archive",
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Windows has no dot files: such a name is a plain file there.
TEST(Refusals, DotFileIsNoHiddenFileHere) {
    if (testing::RunningUnderWine()) GTEST_SKIP() << "Wine reports names that begin with '.' as hidden";
    TempFolder folder;
    const std::string path = folder.Write(".GAME.BIN", ImageBytes(4704, true));
    ScriptedPrompts prompts;
    std::uint64_t expected = 4704;
    EXPECT_EQ(testing::ConcludeImageCheck(prompts, CheckImageFile(path, expected), expected), CheckResult::Accepted);
    EXPECT_TRUE(prompts.shown.empty());
}

// Another program has the file open and shares it with nobody: it is found, and its
// attributes are fine, but it cannot be read.
TEST(FileError, FoundButHeldWithoutSharingEndsWithAnErrorNamingTheFile) {
    TempFolder folder;
    const std::string path = folder.Write("GAME.BIN", ImageBytes(4704, true));
    const HANDLE holder = ::CreateFileW(platform::PathFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    ExpectFileErrorNamingTheFile(path);
    ::CloseHandle(holder);
}

} // namespace
} // namespace kitloom::games
