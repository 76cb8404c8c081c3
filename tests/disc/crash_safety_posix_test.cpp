// A full disk while an insertion writes its journal. Only POSIX lets a process cap the size
// of the files it writes; Windows has no counterpart short of a volume quota.
#include "crash_safety_fixture.h"

#include "disc/image_journal.h"

namespace kitloom::disc {
namespace {

TEST_F(CrashSafety, AFullDiskWhileWritingTheJournalLeavesTheImageUntouched) {
    // Files may grow to 4 KB only: the journal (three sectors and more) cannot be written.
    const ChildResult run = RunInsertChild({"insert-limited", path, key, source, "4096"});
    ASSERT_TRUE(run.exited) << "ended by signal " << run.signal << "\n" << run.err;
    EXPECT_EQ(run.exitCode, 1) << "opened, and the insertion refused:\n" << run.err;
    const std::vector<std::string> shown = Messages(run.err);
    ASSERT_EQ(shown.size(), 1u) << run.err;
    EXPECT_NE(shown[0].find("could not be written (is the disk full?)"), std::string::npos) << shown[0];
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(fs::exists(JournalPath(path)));
}

} // namespace
} // namespace kitloom::disc
