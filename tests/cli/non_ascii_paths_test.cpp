// Every command of kitloom-cli on an image, sources and outputs in a folder whose name is
// no ASCII ("Équipe ñ"): the names go through the command line (the wide one on Windows)
// and every file call as UTF-8, and come back whole in the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "sample/sample_image.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/write_failure.h"

namespace kitloom::testing {
namespace {

namespace fs = std::filesystem;

const std::string Equipe = "\xC3\x89quipe \xC3\xB1";    // "Équipe ñ"
const std::string Image = "\xC3\x89" "chantillon.bin";  // "Échantillon.bin"
const std::string Jubilo = "J\xC3\xBA" "bilo.tex";      // "Júbilo.tex"
const std::string NewTex = "Nouveau \xC3\xB1.tex";      // "Nouveau ñ.tex"

class NonAsciiPaths : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(platform::CreateFolder(folder.Path() / platform::PathFromUtf8(Equipe))); }

    std::string In(const std::string& name) const { return folder.File(Equipe + "/" + name); }

    ChildResult Cli(const std::vector<std::string>& arguments) {
        const ChildResult run = RunChild(KITLOOM_CLI_PATH, arguments, std::chrono::seconds(120));
        EXPECT_TRUE(run.exited) << "signal " << run.signal << "\n" << run.err;
        return run;
    }

    TempFolder folder;
};

TEST_F(NonAsciiPaths, EveryCommandReadsAndWritesThem) {
    const std::string image = In(Image);
    ChildResult run = Cli({"make-sample-image", "--game", "1", image});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(fs::file_size(platform::PathFromUtf8(image)), 460683888u);

    run = Cli({"ls", image});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\\BIN\\TEX_08.BIN\t"), std::string::npos) << run.out;

    const std::string jubilo = In(Jubilo);
    run = Cli({"extract", image, "/BIN/TEX_08.BIN", jubilo});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(jubilo), sample::MakeSampleTex(8));

    run = Cli({"insert", image, "/BIN/TEX_11.BIN", jubilo});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string back = In("back " + Jubilo);
    ASSERT_EQ(Cli({"extract", image, "/BIN/TEX_11.BIN", back}).exitCode, 0);
    EXPECT_EQ(ReadBytes(back), sample::MakeSampleTex(8));

    run = Cli({"swap", "--game", "1", "--image", image, "--custom", jubilo, "--overwrite", "2", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Imagefile name : " + image + "\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("TEX file name to insert : " + jubilo + "\n"), std::string::npos) << run.err;
    ASSERT_EQ(Cli({"extract", image, "/BIN/TEX_02.BIN", back}).exitCode, 0);
    EXPECT_EQ(ReadBytes(back), sample::MakeSampleTex(8));

    const std::string made = In(NewTex);
    run = Cli({"compose", "--out", made, "--from", jubilo, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("File to make : " + made + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(made), sample::MakeSampleTex(8));

    run = Cli({"verify", image});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;

    // A missing file is named as the user wrote it.
    run = Cli({"ls", In("Absent \xC3\xB1.bin")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(In("Absent \xC3\xB1.bin")), std::string::npos) << run.err;
}

// Compose over a file that is there: the new file takes its place whole, and a composition
// that fails, before writing or while replacing, leaves the old one whole.
TEST_F(NonAsciiPaths, ComposeReplacesAnExistingFileWhole) {
    const std::string source = In(Jubilo);
    WriteBytes(source, sample::MakeSampleTex(8));
    WriteBytes(In("back.tex"), sample::MakeSampleTex(9));
    const std::string made = In(NewTex);
    WriteBytes(made, Bytes(200000, 0x5A)); // longer than any TEX file: no tail may stay

    ChildResult run = Cli({"compose", "--out", made, "--from", source, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Bytes composed = ReadBytes(made);
    EXPECT_EQ(composed, sample::MakeSampleTex(8));

    // A source that vanished: nothing is written, and the last good file stays.
    run = Cli({"compose", "--out", made, "--from", source, "--slot", "referee=" + In("gone.tex"), "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadBytes(made), composed);

    // The replacement itself fails (on POSIX the child inherits a cap on file sizes; on
    // Windows this process holds the file so nothing can take its place).
    {
        const BlockedReplacement blocked(platform::PathFromUtf8(made), 100);
        ASSERT_TRUE(blocked.Active());
        run = Cli({"compose", "--out", made, "--from", In("back.tex"), "--yes"});
    }
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(made), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(made), composed);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path() / platform::PathFromUtf8(Equipe)))
        names.push_back(platform::PathToUtf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{Jubilo, NewTex, "back.tex"})) << "no temporary file left";
}

} // namespace
} // namespace kitloom::testing
