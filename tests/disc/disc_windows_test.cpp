// The image lock between two processes on Windows: a writer's sharing mode turns a second
// writer away at the open, and that refusal reaches the user as "in use", not as a file
// that cannot be read.
#include "crash_safety_fixture.h"

#include "disc/image_journal.h"
#include "platform/file.h"

namespace kitloom::disc {
namespace {

TEST_F(CrashSafety, TheSystemRefusesASecondWriterWhileAnotherProcessWrites) {
    LockHoldingProcess other(path, folder.File("locked"));
    ASSERT_TRUE(other.Holding());
    std::error_code error;
    EXPECT_FALSE(platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::ReadWrite, error));
    EXPECT_EQ(error, std::errc::device_or_resource_busy) << error.message();
    // A reader may open the image, but not lock it while the writer holds it.
    auto reader = platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::Read);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->TryLock(platform::File::Lock::Shared));
}

TEST_F(CrashSafety, ASecondKitloomIsToldTheImageIsInUse) {
    LockHoldingProcess other(path, folder.File("locked"));
    ASSERT_TRUE(other.Holding());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"insert", path, "/BIN/TEX_00.BIN", source}, std::vector<std::string>{"ls", path}}) {
        const ChildResult run = testing::RunChild(KITLOOM_CLI, arguments, ChildTimeout);
        ASSERT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
        EXPECT_EQ(run.exitCode, 1) << arguments[0];
        EXPECT_NE(run.err.find(InUseText + path), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("Error reading"), std::string::npos) << run.err;
    }
    other.Release();
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(fs::exists(JournalPath(path)));
}

} // namespace
} // namespace kitloom::disc
