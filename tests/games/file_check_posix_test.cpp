// The file checks' POSIX side: a file this user may not write is read-only, and /proc
// holds a file that is found but cannot be read.
#include "file_check_fixtures.h"

#include "support/read_only_file.h"

namespace kitloom::games {
namespace {

TEST(Refusals, ReadOnlyImageIsRefusedButAReadOnlyTexFileIsTaken) {
    TempFolder folder;
    std::vector<std::uint8_t> tex(48, 0);
    for (std::size_t k = 0; k < 12; ++k) tex[4 * k + 2] = 0x0F, tex[4 * k + 3] = 0x80;
    const std::string image = folder.Write("RO.BIN", ImageBytes(4704, true));
    const std::string texPath = folder.Write("RO_TEX.BIN", tex);
    testing::ReadOnlyFile readOnlyImage(image), readOnlyTex(texPath);
    if (!readOnlyImage.Active() || !readOnlyTex.Active()) GTEST_SKIP() << readOnlyImage.WhyNot();
    ScriptedPrompts imagePrompts, texPrompts;
    EXPECT_EQ(Check(FileKind::Image, image, imagePrompts), CheckResult::Refused);
    ExpectSingleRefusal(imagePrompts, ImageAttributes);
    EXPECT_EQ(Check(FileKind::Tex, texPath, texPrompts), CheckResult::Accepted);
    EXPECT_TRUE(texPrompts.shown.empty());
}

// /proc/self/mem is a plain file that any process may open, but reading it from offset 0
// fails: a found file that cannot be read, whoever runs the test.
TEST(FileError, FoundButUnreadableEndsWithAnErrorNamingTheFile) {
    const std::string path = "/proc/self/mem";
    if (!fs::exists(path)) GTEST_SKIP() << "no /proc here";
    ExpectFileErrorNamingTheFile(path);
}

} // namespace
} // namespace kitloom::games
