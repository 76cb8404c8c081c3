// The file checks' Windows side: the attribute byte read through GetFileAttributesExW,
// which the image check takes only when Normal or Archive and the TEX check when Normal,
// Archive or ReadOnly; and a file another program holds without sharing.
#include <windows.h>

#include "file_check_fixtures.h"
#include "support/system_quirks.h"
#include "support/tex_fixture.h"

namespace kitloom::games {
namespace {

struct AttributeCase {
    const char* name;
    DWORD attributes;
    bool imageTaken;
    bool texTaken;
};
class Attributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(Attributes, DecideWhichKindOfFileIsTaken) {
    const AttributeCase& c = GetParam();
    // Wine reports every regular file with the archive attribute, whatever was set.
    if ((c.attributes & FILE_ATTRIBUTE_ARCHIVE) == 0 && testing::RunningUnderWine())
        GTEST_SKIP() << "Wine reports every regular file with the archive attribute";
    TempFolder folder;
    const std::string image = folder.Write("GAME.BIN", ImageBytes(4704, true));
    const std::string tex = folder.Write("TEAM.BIN", testing::MakeTexFile(testing::PatternBlocks(
                                                         testing::SmallTexBlockLengths, 1)));
    for (const std::string& path : {image, tex})
        ASSERT_TRUE(::SetFileAttributesW(platform::PathFromUtf8(path).c_str(), c.attributes));

    ScriptedPrompts imagePrompts, texPrompts;
    std::uint32_t expected = 4704;
    const CheckResult imageResult = CheckImageFile(image, expected, imagePrompts);
    const CheckResult texResult = CheckCustomTexFile(tex, texPrompts);
    for (const std::string& path : {image, tex})
        ::SetFileAttributesW(platform::PathFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);

    if (c.imageTaken) {
        EXPECT_EQ(imageResult, CheckResult::Accepted);
        EXPECT_TRUE(imagePrompts.shown.empty());
    } else {
        EXPECT_EQ(imageResult, CheckResult::Refused);
        ExpectSingleRefusal(imagePrompts, ImageAttributes);
    }
    if (c.texTaken) {
        EXPECT_EQ(texResult, CheckResult::Accepted);
        EXPECT_TRUE(texPrompts.shown.empty());
    } else {
        EXPECT_EQ(texResult, CheckResult::Refused);
        ExpectSingleRefusal(texPrompts, TexAttributes);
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
    std::uint32_t expected = 4704;
    EXPECT_EQ(CheckImageFile(path, expected, prompts), CheckResult::Accepted);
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
    for (FileKind kind : {FileKind::Image, FileKind::Tex}) {
        ScriptedPrompts prompts;
        std::uint32_t expected = 4704;
        const CheckResult result =
            kind == FileKind::Image ? CheckImageFile(path, expected, prompts) : CheckCustomTexFile(path, prompts);
        EXPECT_EQ(result, CheckResult::FileError);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_NE(prompts.shown[0].text.find(path), std::string::npos);
        EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
        EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
        EXPECT_EQ(expected, 4704u);
    }
    ::CloseHandle(holder);
}

} // namespace
} // namespace kitloom::games
