#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "disc/disc_catalogue.h"
#include "disc/image_journal.h"
#include "disc/raw_image.h"
#include "disc_fixtures.h"
#include "support/scripted_prompts.h"

namespace kitloom::disc {
namespace {

using testing::Bytes;
using testing::ScriptedPrompts;
using testing::TempFolder;
namespace fs = std::filesystem;

const std::string UndoneText = "An interrupted change to this image was undone: the image is as it was before that change.\n";
const std::string InUseText = "The image is in use by another Kitloom process; nothing was changed.\n";

// Runs a program and returns its wait status.
int RunProgram(const std::vector<std::string>& arguments) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

class CrashSafety : public ::testing::Test {
protected:
    void SetUp() override {
        builder = testing::SmallDisc();
        before = builder.Build();
        testing::WriteAll(path, before);
        replacement = testing::Pattern(100, 31);  // smaller: the record changes too
        testing::WriteAll(source, replacement);
        // The expected new image, made once by a plain insertion.
        const std::string reference = folder.File("reference.bin");
        testing::WriteAll(reference, before);
        ScriptedPrompts quiet;
        DiscCatalogue catalogue(quiet);
        EXPECT_TRUE(catalogue.Open(reference) && catalogue.InsertFile(key, source));
        expected = testing::ReadAll(reference);
        ASSERT_NE(expected, before);
    }
    void TearDown() override { SetWriteStepHook(nullptr); }

    TempFolder folder;
    std::string path = folder.File("disc.bin");
    std::string source = folder.File("new.tex");
    std::string key = "\\BIN\\TEX_00.BIN";
    RawImageBuilder builder;
    Bytes before, expected, replacement;
};

TEST_F(CrashSafety, AKillAtAnyStepLeavesTheOldImageOrTheNewOne) {
    int step = 1;
    int rolledBack = 0, completed = 0;
    for (; step < 100; ++step) {
        testing::WriteAll(path, before);
        fs::remove(JournalPath(path));
        const int status = RunProgram({KITLOOM_INSERT_CHILD, path, key, source, std::to_string(step)});
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            break;  // the insertion has fewer steps than this
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;

        ScriptedPrompts prompts;
        DiscCatalogue catalogue(prompts);
        ASSERT_TRUE(catalogue.Open(path)) << "step " << step;
        const Bytes now = testing::ReadAll(path);
        EXPECT_FALSE(fs::exists(JournalPath(path))) << "step " << step;
        if (now == before) {
            // Said once when bytes had to be put back; nothing to say when the journal was unfinished.
            EXPECT_LE(prompts.shown.size(), 1u);
            if (!prompts.shown.empty()) {
                EXPECT_EQ(prompts.shown[0].text, UndoneText + path);
                ++rolledBack;
            }
        } else {
            EXPECT_EQ(now, expected) << "a mix of old and new after a kill at step " << step;
            EXPECT_TRUE(prompts.shown.empty());
            ++completed;
        }
    }
    EXPECT_LT(step, 100);
    EXPECT_GT(rolledBack, 0);   // kills while the image was being written
    EXPECT_GT(completed, 0);    // kills after the journal was removed
    EXPECT_EQ(testing::ReadAll(path), expected);
}

int failAt = 0;
bool FailAtStep(int step) { return step != failAt; }

TEST_F(CrashSafety, AnIoErrorAtAnyStepLeavesTheImageAsItWas) {
    for (failAt = 1; failAt < 100; ++failAt) {
        testing::WriteAll(path, before);
        ScriptedPrompts prompts;
        DiscCatalogue catalogue(prompts);
        ASSERT_TRUE(catalogue.Open(path));
        SetWriteStepHook(FailAtStep);
        const bool inserted = catalogue.InsertFile(key, source);
        SetWriteStepHook(nullptr);
        EXPECT_FALSE(fs::exists(JournalPath(path))) << "step " << failAt;
        if (inserted) {
            // Only the last step (making the journal's removal durable) cannot undo the change.
            EXPECT_EQ(testing::ReadAll(path), expected);
            break;
        }
        EXPECT_EQ(testing::ReadAll(path), before) << "step " << failAt;
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_EQ(prompts.shown[0].text.rfind("Error writing " + path + "\n", 0), 0u) << prompts.shown[0].text;
        EXPECT_EQ(catalogue.FindEntry(key)->record.dataLengthLE, 5000u);
    }
    EXPECT_GT(failAt, 5);
    EXPECT_LT(failAt, 100);
}

TEST_F(CrashSafety, AFullDiskWhileWritingTheJournalLeavesTheImageUntouched) {
    const pid_t child = ::fork();
    if (child == 0) {
        // Files may grow to 4 KB only: the journal (three sectors and more) cannot be written.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ScriptedPrompts prompts;
        DiscCatalogue catalogue(prompts);
        const bool opened = catalogue.Open(path);
        const bool inserted = catalogue.InsertFile(key, source);
        const bool told = prompts.shown.size() == 1 &&
                          prompts.shown[0].text.find("could not be written (is the disk full?)") != std::string::npos;
        ::_exit(opened && !inserted && told ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::ReadAll(path), before);
    EXPECT_FALSE(fs::exists(JournalPath(path)));
}

TEST_F(CrashSafety, AnUnfinishedJournalIsRemovedSilently) {
    Bytes garbage(3000, 0xAB);
    std::copy_n("KITLOOM-JOURNAL1", 16, garbage.begin());
    testing::WriteAll(JournalPath(path), garbage);
    ScriptedPrompts prompts;
    EXPECT_EQ(RecoverInterruptedChange(path, prompts), RecoveryOutcome::DiscardedIncomplete);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_FALSE(fs::exists(JournalPath(path)));
    EXPECT_EQ(testing::ReadAll(path), before);
}

TEST_F(CrashSafety, AJournalOfAnotherImageSizeIsLeftAloneAndBlocksWriting) {
    // Kill just after the journal is complete and flushed: header, 2 ranges, checksum, flush, folder.
    const int status = RunProgram({KITLOOM_INSERT_CHILD, path, key, source, "7"});
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(JournalPath(path)));
    const Bytes journal = testing::ReadAll(JournalPath(path));
    Bytes grown = before;
    grown.resize(grown.size() + Sector::RawSize, 0);
    testing::WriteAll(path, grown);

    ScriptedPrompts prompts;
    DiscCatalogue catalogue(prompts);
    ASSERT_TRUE(catalogue.Open(path));
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text,
              "A journal of an interrupted change lies beside this image, but it belongs to an image of another size. "
              "It was left alone, and the image will not be changed while it is there.\n" +
                  JournalPath(path));
    EXPECT_FALSE(catalogue.InsertFile(key, source));
    EXPECT_EQ(testing::ReadAll(path), grown);
    EXPECT_EQ(testing::ReadAll(JournalPath(path)), journal);
}

// Another Kitloom process in the middle of an insertion: a child that holds the image's
// write lock until Release() or the end of this object.
class LockHoldingProcess {
public:
    explicit LockHoldingProcess(const std::string& path) {
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        holder = ::fork();
        if (holder == 0) {
            const int image = ::open(path.c_str(), O_RDWR);
            char byte = image >= 0 && ::flock(image, LOCK_EX) == 0 ? 1 : 0;
            (void)!::write(ready[1], &byte, 1);
            (void)!::read(release[0], &byte, 1);
            ::_exit(0);
        }
        char locked = 0;
        holding = holder > 0 && ::read(ready[0], &locked, 1) == 1 && locked == 1;
    }
    ~LockHoldingProcess() {
        Release();
        for (int fd : {ready[0], ready[1], release[0], release[1]})
            if (fd >= 0) ::close(fd);
    }
    bool Holding() const { return holding; }
    void Release() {
        if (holder <= 0) return;
        char byte = 0;
        (void)!::write(release[1], &byte, 1);
        ::waitpid(holder, nullptr, 0);
        holder = -1;
    }

private:
    int ready[2] = {-1, -1};
    int release[2] = {-1, -1};
    pid_t holder = -1;
    bool holding = false;
};

TEST_F(CrashSafety, OpeningWhileAnotherProcessWritesIsRefused) {
    LockHoldingProcess other(path);
    ASSERT_TRUE(other.Holding());

    ScriptedPrompts prompts;
    DiscCatalogue catalogue(prompts);
    EXPECT_FALSE(catalogue.Open(path));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{InUseText + path});
    other.Release();
    EXPECT_EQ(testing::ReadAll(path), before);
}

TEST_F(CrashSafety, AnInsertionIsRefusedWhileAnotherProcessWrites) {
    ScriptedPrompts prompts;
    DiscCatalogue catalogue(prompts);
    ASSERT_TRUE(catalogue.Open(path));

    LockHoldingProcess other(path);
    ASSERT_TRUE(other.Holding());
    EXPECT_FALSE(catalogue.InsertFile(key, source));
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{InUseText + path});
    EXPECT_EQ(testing::ReadAll(path), before);
    EXPECT_FALSE(fs::exists(JournalPath(path)));

    other.Release();
    // With the other process gone the insertion goes through.
    EXPECT_TRUE(catalogue.InsertFile(key, source));
    EXPECT_EQ(testing::ReadAll(path), expected);
}

TEST_F(CrashSafety, AJournalIsNotRolledBackUnderAWriterThatIsStillAlive) {
    // A complete journal, as a running insertion has it between its journal and its image steps.
    const int status = RunProgram({KITLOOM_INSERT_CHILD, path, key, source, "7"});
    ASSERT_TRUE(WIFSIGNALED(status));
    const Bytes journal = testing::ReadAll(JournalPath(path));
    LockHoldingProcess writer(path);
    ASSERT_TRUE(writer.Holding());

    ScriptedPrompts prompts;
    EXPECT_EQ(RecoverInterruptedChange(path, prompts), RecoveryOutcome::InUse);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{InUseText + path});
    EXPECT_EQ(testing::ReadAll(JournalPath(path)), journal);

    writer.Release();
    // Once the writer is gone, the next open rolls the change back.
    ScriptedPrompts later;
    EXPECT_EQ(RecoverInterruptedChange(path, later), RecoveryOutcome::RolledBack);
    EXPECT_EQ(testing::ReadAll(path), before);
}

} // namespace
} // namespace kitloom::disc
