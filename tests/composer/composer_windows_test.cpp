// Attributes, where POSIX has permission bits (composer_posix_test.cpp): a replaced file
// keeps them, and a source is taken only with the byte Normal, Archive or ReadOnly; a
// source another program holds without sharing is refused by name.
#include <windows.h>

#include "composer/tex_format.h"
#include "composer_fixture.h"
#include "support/system_quirks.h"

namespace kitloom::composer {
namespace {

TEST_F(Composer, ReplacedFileKeepsItsAttributes) {
    testing::WriteBytes(newPath, Bytes{1});
    const std::filesystem::path path = platform::PathFromUtf8(newPath);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(ComposeAllFromSource());
    const auto status = platform::GetFileStatus(path);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->attributes, platform::Attribute::Hidden | platform::Attribute::Archive);
    EXPECT_EQ(testing::ReadBytes(newPath), source);
}

struct SourceAttributeCase {
    const char* name;
    DWORD attributes;
    bool taken;
};
class SourceAttributes : public ::testing::TestWithParam<SourceAttributeCase> {};

TEST_P(SourceAttributes, DecideWhetherAFileIsASource) {
    const SourceAttributeCase& c = GetParam();
    if ((c.attributes & FILE_ATTRIBUTE_ARCHIVE) == 0 && testing::RunningUnderWine())
        GTEST_SKIP() << "Wine reports every regular file with the archive attribute";
    testing::TempFolder folder;
    const std::string path = folder.Write("TEX_02.BIN", testing::MakeTexFile(testing::PatternBlocks(
                                                            testing::SmallTexBlockLengths, 3)));
    const std::filesystem::path native = platform::PathFromUtf8(path);
    ASSERT_TRUE(::SetFileAttributesW(native.c_str(), c.attributes));
    testing::ScriptedPrompts prompts;
    const bool taken = CheckTexFile(path, prompts);
    ::SetFileAttributesW(native.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(taken, c.taken);
    if (c.taken) {
        EXPECT_TRUE(prompts.shown.empty());
    } else {
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text, "Error opening file :\n" + path + "\nInvalid File!\n");
    }
}

// A file marked read-only keeps the archive attribute it was made with, and that byte is
// none of the three.
INSTANTIATE_TEST_SUITE_P(
    Byte, SourceAttributes,
    ::testing::Values(SourceAttributeCase{"read_only", FILE_ATTRIBUTE_READONLY, true},
                      SourceAttributeCase{"archive", FILE_ATTRIBUTE_ARCHIVE, true},
                      SourceAttributeCase{"read_only_archive", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false},
                      SourceAttributeCase{"system_archive", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckTexFile, SourceHeldWithoutSharingIsRefusedByName) {
    testing::TempFolder folder;
    const std::string path = folder.File("TEX_03.BIN");
    testing::WriteBytes(path, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 3)));
    const HANDLE holder = ::CreateFileW(platform::PathFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    testing::ScriptedPrompts prompts;
    EXPECT_FALSE(CheckTexFile(path, prompts));
    ::CloseHandle(holder);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(path), std::string::npos);
    EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
}

} // namespace
} // namespace kitloom::composer
