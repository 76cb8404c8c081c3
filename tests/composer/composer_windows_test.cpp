// Attributes, where POSIX has permission bits (composer_posix_test.cpp): a replaced file
// keeps them; a source another program holds without sharing is refused by name. Which
// attribute bytes a source may have is tested with the other checks' (games_tests).
#include <windows.h>

#include "composer/tex_format.h"
#include "composer_fixture.h"

namespace kitloom::composer {
namespace {

TEST_F(Composer, ReplacedFileKeepsItsAttributes) {
    testing::WriteBytes(newPath, OldTexFile());
    const std::filesystem::path path = platform::PathFromUtf8(newPath);
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(ComposeAllFromSource());
    const auto status = platform::GetFileStatus(path);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->attributes, platform::Attribute::Hidden | platform::Attribute::Archive);
    EXPECT_EQ(testing::ReadBytes(newPath), source);
}

TEST(CheckTexFile, SourceHeldWithoutSharingIsRefusedByName) {
    testing::TempFolder folder;
    const std::string path = folder.File("TEX_03.BIN");
    testing::WriteBytes(path, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 3)));
    const HANDLE holder = ::CreateFileW(platform::PathFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    testing::ScriptedPrompts prompts;
    EXPECT_NE(testing::Conclude(prompts, CheckTexFile(path)), messages::CheckResult::Accepted);
    ::CloseHandle(holder);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(path), std::string::npos);
    EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
}

} // namespace
} // namespace kitloom::composer
