// What a program knows about itself, and the folder lock between two processes, with a
// second program (platform_child) as the other side.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "platform/file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kitloom::platform {
namespace {

constexpr std::chrono::seconds ChildTimeout{60};
const std::string Equipe = "\xC3\x89quipe \xC3\xB1"; // "Équipe ñ" in UTF-8

testing::ChildResult RunPlatformChild(const std::string& program, const std::vector<std::string>& arguments) {
    return testing::RunChild(program, arguments, ChildTimeout);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // Text written to a Windows program's standard output ends its lines with CR LF.
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The child copied under another name into a folder whose name is no ASCII: the folder
// and the title come from where the program lies and what it is called.
TEST(ProgramFolder, IsTheExecutablesFolderAndTheTitleItsNameWithoutExtension) {
    testing::TempFolder folder;
    const fs::path home = folder.Path() / PathFromUtf8(Equipe);
    ASSERT_TRUE(CreateFolder(home));
    const fs::path original(KITLOOM_PLATFORM_CHILD);
    const fs::path copy = home / PathFromUtf8("Mon Kitloom" + PathToUtf8(original.extension()));
    fs::copy_file(original, copy);

    const testing::ChildResult run = RunPlatformChild(PathToUtf8(copy), {"about", Equipe, "a \"quoted\" b\\"});
    ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(fs::equivalent(PathFromUtf8(lines[0]), home)) << lines[0];
    EXPECT_EQ(PathFromUtf8(lines[0]).filename(), PathFromUtf8(Equipe)) << lines[0];
    EXPECT_EQ(lines[1], "Mon Kitloom");
    EXPECT_EQ(lines[2], Equipe);
    EXPECT_EQ(lines[3], "a \"quoted\" b\\");
}

// Another process holding a folder: a child that holds its lock until Release().
class FolderHoldingProcess : public testing::HoldingChild {
public:
    FolderHoldingProcess(const fs::path& folder, const fs::path& readyFile)
        : HoldingChild(KITLOOM_PLATFORM_CHILD, {"hold-folder", PathToUtf8(folder), PathToUtf8(readyFile)}, readyFile) {}
};

TEST_F(WorkFolderLock, AnotherProcessHoldingTheFolderExcludesUsUntilItLetsGo) {
    FolderHoldingProcess other(work, folder.Path() / "ready");
    ASSERT_TRUE(other.Holding());
    EXPECT_FALSE(FolderLock::TryAcquire(work));
    // The holder's folder still takes files of its own and of others.
    EXPECT_TRUE(File::Open(work / "TEX_00.BIN", OpenMode::CreateNewPrivate));
    EXPECT_TRUE(RemoveFile(work / "TEX_00.BIN"));
    const testing::ChildResult run = other.Release();
    EXPECT_TRUE(run.exited && run.exitCode == 0) << run.exitCode << " " << run.signal;
    EXPECT_TRUE(FolderLock::TryAcquire(work));
}

TEST_F(WorkFolderLock, OurLockExcludesAnotherProcessUntilWeLetGo) {
    auto held = FolderLock::TryAcquire(work);
    ASSERT_TRUE(held);
    const testing::ChildResult refused = RunPlatformChild(KITLOOM_PLATFORM_CHILD, {"try-folder", PathToUtf8(work)});
    ASSERT_TRUE(refused.exited) << refused.signal;
    EXPECT_EQ(refused.exitCode, 1);
    held.reset();
    const testing::ChildResult taken = RunPlatformChild(KITLOOM_PLATFORM_CHILD, {"try-folder", PathToUtf8(work)});
    ASSERT_TRUE(taken.exited) << taken.signal;
    EXPECT_EQ(taken.exitCode, 0);
}

} // namespace
} // namespace kitloom::platform
