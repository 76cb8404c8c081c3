// Permission bits, which only POSIX has: a replaced file keeps them, a file this user may
// not write is still a source, one this user may not read is refused. Windows keeps
// attributes instead (composer_windows_test.cpp).
#include "composer_fixture.h"

#include "composer/tex_format.h"
#include "support/read_only_file.h"

namespace kitloom::composer {
namespace {

TEST_F(Composer, ReplacedFileKeepsItsPermissions) {
    testing::WriteBytes(newPath, OldTexFile());
    namespace fs = std::filesystem;
    fs::permissions(newPath, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ComposeAllFromSource());
    EXPECT_EQ(fs::status(newPath).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(testing::ReadBytes(newPath), source);
}

TEST(CheckTexFile, ReadOnlyFileIsAccepted) {
    testing::TempFolder folder;
    const std::string path = folder.File("TEX_02.BIN");
    testing::WriteBytes(path, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 3)));
    const testing::ReadOnlyFile readOnly(path);
    if (!readOnly.Active()) GTEST_SKIP() << readOnly.WhyNot();
    testing::ScriptedPrompts prompts;
    EXPECT_EQ(testing::Conclude(prompts, CheckTexFile(path)), messages::CheckResult::Accepted);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST(CheckTexFile, FoundButUnreadableFileIsRefusedByName) {
    if (testing::IgnoresFilePermissions()) GTEST_SKIP() << "root reads any file";
    testing::TempFolder folder;
    const std::string path = folder.File("TEX_03.BIN");
    testing::WriteBytes(path, testing::MakeTexFile(testing::PatternBlocks(testing::SmallTexBlockLengths, 3)));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    testing::ScriptedPrompts prompts;
    EXPECT_EQ(testing::Conclude(prompts, CheckTexFile(path)), messages::CheckResult::FileError);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_NE(prompts.shown[0].text.find(path), std::string::npos);
    EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
}

} // namespace
} // namespace kitloom::composer
