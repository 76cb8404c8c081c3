// kitloom-cli verify and repair, run as a child process with no terminal: what they print,
// on which stream, their exit status and what a repair leaves of the image, one row per
// kind of image.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "health/health_fixtures.h"
#include "platform/file.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace kitloom::testing {
namespace {

constexpr std::chrono::seconds ChildTimeout{120};
constexpr std::size_t Data = disc::Sector::UserDataOffset;

ChildResult Cli(const std::vector<std::string>& arguments) { return RunChild(KITLOOM_CLI_PATH, arguments, ChildTimeout); }

std::string Sector(std::uint64_t sector) { return std::to_string(sector); }

// The listing's position of a sector early on the disc: number, MM:SS:FF, byte offset.
std::string Position(std::uint64_t sector) {
    char text[80];
    std::snprintf(text, sizeof text, "sector %llu  00:%02llu:%02llu  byte %llu", static_cast<unsigned long long>(sector),
                  static_cast<unsigned long long>((sector + 150) / 75), static_cast<unsigned long long>((sector + 150) % 75),
                  static_cast<unsigned long long>(sector * disc::Sector::RawSize));
    return text;
}

struct Workbench {
    TempFolder folder;
    TestDisc disc = MakeTestDisc();
    std::string Image() { return folder.Write("disc.bin", disc.image); }
    // The image as a repair must leave it: these sectors with fresh codes.
    Bytes Recoded(std::initializer_list<std::uint64_t> sectors) const {
        TestDisc recoded = disc;
        for (const std::uint64_t sector : sectors) recoded.Recode(sector);
        return recoded.image;
    }
    std::uint64_t At(const char* path, std::uint64_t block = 0) const { return disc.extents.at(path) + block; }
    // Past the records of a directory, so the tree still reads the same.
    void Stale(std::uint64_t sector) { disc.Sector(sector)[Data + 2000] ^= 0x5A; }
};

struct Arranged {
    std::vector<std::string> arguments;
    std::vector<std::string> inStdout;  // besides the row's own
    std::optional<Bytes> imageAfter = {};  // disc.bin afterwards, when the row says
};

struct CliCase {
    const char* name;
    Arranged (*arrange)(Workbench&);
    int exitCode;
    std::vector<std::string> inStdout;
    std::vector<std::string> inStderr;  // none: stderr must be empty
    std::vector<std::string> notInStdout = {};
};
class HealthCli : public ::testing::TestWithParam<CliCase> {};

TEST_P(HealthCli, PrintsWhatItFoundAndEndsWithItsStatus) {
    Workbench bench;
    const Arranged arranged = GetParam().arrange(bench);
    const ChildResult result = Cli(arranged.arguments);
    ASSERT_TRUE(result.exited) << "signal " << result.signal << (result.timedOut ? ", timed out" : "") << "\n" << result.err;
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.out << result.err;
    std::vector<std::string> inStdout = GetParam().inStdout;
    inStdout.insert(inStdout.end(), arranged.inStdout.begin(), arranged.inStdout.end());
    for (const std::string& text : inStdout) EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n---\n" << result.out;
    for (const std::string& text : GetParam().notInStdout) EXPECT_EQ(result.out.find(text), std::string::npos) << text;
    if (GetParam().inStderr.empty()) {
        EXPECT_EQ(result.err, "");
    }
    for (const std::string& text : GetParam().inStderr) EXPECT_NE(result.err.find(text), std::string::npos) << text << "\n---\n" << result.err;
    if (arranged.imageAfter) {
        EXPECT_TRUE(ReadBytes(bench.folder.File("disc.bin")) == *arranged.imageAfter) << "the image is not as it should be";
        EXPECT_FALSE(std::filesystem::exists(bench.folder.File("disc.bin.kitloom-journal")));
    }
}

const std::string EdcAndEcc = "Form 1 EDC wrong, Form 1 ECC (P/Q parity) wrong";
const std::string Asked = "Repair will write fresh EDC/ECC into ";

INSTANTIATE_TEST_SUITE_P(
    Images, HealthCli,
    ::testing::Values(
        // No progress on stderr when it is no terminal.
        CliCase{"SoundImage",
                [](Workbench& b) {
                    return Arranged{{"verify", b.Image()},
                                    {"disc.bin: " + std::to_string(b.disc.SectorCount()) + " sectors of 2352 bytes",
                                     "  " + std::to_string(b.disc.usedSectors) + "  sound, codes match\n"}};
                },
                0,
                {"empty (all zero), sound\n", "Every sector is sound.\n"},
                {},
                {"Bad sectors", "not sound"}},
        CliCase{"StaleFileListed",
                [](Workbench& b) {
                    const std::uint64_t sector = b.At("\\BIN\\TEX_01.BIN", 1);
                    b.Stale(sector);
                    return Arranged{{"verify", "--list", b.Image()},
                                    {"\\BIN\\TEX_01.BIN: 1 sector, " + Sector(sector) + "\n",
                                     "Bad sectors:\n  " + Position(sector) + "  " + EdcAndEcc + "  [\\BIN\\TEX_01.BIN]\n"}};
                },
                1,
                // One sector, counted once, under its first fault, with the other beside it.
                {"  1  Form 1 EDC wrong (of these, also Form 1 ECC (P/Q parity) wrong: 1)\n", "Bad sectors by file:\n",
                 "Each sector is counted once, under the first of these it shows: ", "1 sector is not sound.\n"},
                {}},
        CliCase{"StaleFileUnlisted",
                [](Workbench& b) {
                    b.Stale(b.At("\\BIN\\TEX_01.BIN", 1));
                    return Arranged{{"verify", b.Image()}, {}};
                },
                1,
                {"\\BIN\\TEX_01.BIN: 1 sector, ", "1 sector is not sound.\n"},
                {},
                {"Bad sectors:\n", "  sector "}},
        CliCase{"GroupedByOwner",
                [](Workbench& b) {
                    for (std::uint64_t block = 0; block < 3; ++block) b.Stale(b.At("\\BIN\\TEX_00.BIN", block));
                    b.Stale(b.At("\\BIN"));
                    b.disc.Sector(3)[0] = 0x55;
                    return Arranged{{"verify", "--list", b.Image()},
                                    {"Bad sectors by file:\n  system area: 1 sector, 3\n  directory \\BIN: 1 sector, " +
                                         Sector(b.At("\\BIN")) + "\n  \\BIN\\TEX_00.BIN: 3 sectors, " +
                                         Sector(b.At("\\BIN\\TEX_00.BIN")) + " to " + Sector(b.At("\\BIN\\TEX_00.BIN", 2)) + "\n",
                                     "  " + Position(3) + "  bad sync  [system area]\n"}};
                },
                1,
                {"5 sectors are not sound.\n"},
                {}},
        CliCase{"SystemAreaPressedWithoutCodes",
                [](Workbench& b) {
                    for (std::uint64_t sector = 12; sector < 16; ++sector)
                        std::fill(b.disc.Sector(sector).begin() + 2072, b.disc.Sector(sector).end(), 0);
                    return Arranged{{"verify", b.Image()}, {}};
                },
                0,
                {"  4  no codes (EDC and ECC zero), sound\n", "Every sector is sound.\n"},
                {}},
        CliCase{"NoSignature",
                [](Workbench& b) {
                    b.disc.Sector(0)[4] = 0;
                    return Arranged{{"verify", b.Image()}, {}};
                },
                1,
                {"could not be named (sector 0 is not the start of a raw Mode 2 image)", "  1  bad sync\n",
                 "  system area: 1 sector, 0\n"},
                {}},
        CliCase{"TruncatedLastSector",
                [](Workbench& b) {
                    b.disc.image.resize(b.disc.image.size() - 2000);
                    return Arranged{{"verify", b.Image()}, {"outside any file: 1 sector, " + Sector(b.disc.SectorCount()) + "\n"}};
                },
                1,
                {"  1  truncated last sector\n", "1 sector is not sound.\n"},
                {}},
        CliCase{"ImageOf2048ByteSectors",
                [](Workbench& b) {
                    Bytes blocks;
                    for (std::uint64_t sector = 0; sector < b.disc.SectorCount(); ++sector) {
                        const auto data = b.disc.Sector(sector).subspan(Data, disc::Sector::UserDataSize);
                        blocks.insert(blocks.end(), data.begin(), data.end());
                    }
                    return Arranged{{"verify", b.folder.Write("disc.iso", blocks)}, {}};
                },
                1,
                {},
                {"disc.iso: this looks like an image of 2048-byte sectors, not a raw image"},
                {"sectors"}},
        CliCase{"RandomBytes", [](Workbench& b) { return Arranged{{"verify", b.folder.Write("noise.bin", Pattern(100000, 9))}, {}}; },
                1,
                // The partial last sector is one of the sectors the heading counts.
                {"noise.bin: 43 sectors of 2352 bytes (0.1 MiB), the last one partial: 1216 bytes\n", "  42  bad sync\n",
                 "  1  truncated last sector\n", "could not be named", "43 sectors are not sound.\n"},
                {}},
        CliCase{"EmptyFile", [](Workbench& b) { return Arranged{{"verify", b.folder.Write("empty.bin", {})}, {}}; }, 1, {},
                {"empty.bin is empty"}},
        CliCase{"Folder", [](Workbench& b) { return Arranged{{"verify", b.folder.File("")}, {}}; }, 1, {},
                {"is a folder, not a disc image."}},
        CliCase{"MissingFile", [](Workbench& b) { return Arranged{{"verify", b.folder.File("none.bin")}, {}}; }, 1, {},
                {"none.bin: no such file."}},
        CliCase{"NoImageGiven", [](Workbench&) { return Arranged{{"verify"}, {}}; }, 2, {}, {"IMAGE is required"}},
        CliCase{"UnknownOption", [](Workbench& b) { return Arranged{{"verify", "--repair", b.Image()}, {}}; }, 2, {},
                {"--repair"}},
        CliCase{"RepairStaleFileOnYes",
                [](Workbench& b) {
                    const std::uint64_t sector = b.At("\\BIN\\TEX_01.BIN", 1);
                    b.Stale(sector);
                    return Arranged{{"repair", b.Image(), "--yes"},
                                    {"Sectors repaired, by file:\n  \\BIN\\TEX_01.BIN: 1 sector (" + Sector(sector) + ")\n"},
                                    b.Recoded({sector})};
                },
                0,
                {"  1  Form 1 EDC wrong (of these, also Form 1 ECC (P/Q parity) wrong: 1)\n", "Repaired 1 sector: fresh EDC/ECC, data as it was.\n"},
                {Asked + "1 sector of ", "  \\BIN\\TEX_01.BIN: 1 sector (", "Repair these sectors?\n> yes\n"},
                {"Left as found"}},
        CliCase{"RepairStaleDirectoryAndFileOnY",
                [](Workbench& b) {
                    const std::uint64_t directory = b.At("\\BIN"), file = b.At("\\BIN\\TEX_00.BIN", 2);
                    b.Stale(directory);
                    b.Stale(file);
                    return Arranged{{"repair", "-y", b.Image()},
                                    {"  directory \\BIN: 1 sector (" + Sector(directory) + ")\n",
                                     "  \\BIN\\TEX_00.BIN: 1 sector (" + Sector(file) + ")\n"},
                                    b.Recoded({directory, file})};
                },
                0,
                {"Repaired 2 sectors: fresh EDC/ECC, data as it was.\n"},
                {Asked + "2 sectors of ", "> yes\n"}},
        CliCase{"RepairDeclinedOnNo",
                [](Workbench& b) {
                    b.Stale(b.At("\\BIN\\TEX_01.BIN"));
                    return Arranged{{"repair", "--no", b.Image()}, {}, b.disc.image};
                },
                1,
                {"Sectors to repair, by file:\n", "Repair declined: nothing was written.\n"},
                {Asked, "> no\n"}},
        CliCase{"RepairWithNoTerminalAndNoFlagIsNo",
                [](Workbench& b) {
                    b.Stale(b.At("\\BIN\\TEX_01.BIN"));
                    return Arranged{{"repair", b.Image()}, {}, b.disc.image};
                },
                1,
                {"Repair declined: nothing was written.\n"},
                {Asked, "> no (no terminal to ask; pass --yes to agree)\n"}},
        CliCase{"RepairWithNothingToDo",
                [](Workbench& b) { return Arranged{{"repair", "--yes", b.Image()}, {}, b.disc.image}; },
                0,
                {"Nothing to repair: no sector has codes that fresh ones would mend. Nothing was written.\n"},
                {},
                {"Sectors to repair", "Left as found"}},
        CliCase{"RepairOfOnlyWhatItCannotMend",
                [](Workbench& b) {
                    const std::uint64_t sync = b.At("\\BIN\\TEX_00.BIN"), address = b.At("\\SYSTEM.CNF");
                    b.disc.Sector(sync)[3] ^= 0xFF;
                    b.disc.Sector(address)[14] = static_cast<std::uint8_t>(b.disc.Sector(address)[14] + 1);
                    b.Stale(3);
                    // A Form 2 sector whose EDC is zero is sound, and left alone too.
                    std::fill(b.disc.Sector(b.At("\\XA\\MUSIC.XA")).begin() + 2348, b.disc.Sector(b.At("\\XA\\MUSIC.XA")).end(), 0);
                    return Arranged{{"repair", "--yes", b.Image()},
                                    {"  \\BIN\\TEX_00.BIN: 1 sector (" + Sector(sync) + ")\n",
                                     "  \\SYSTEM.CNF: 1 sector (" + Sector(address) + ")\n"},
                                    b.disc.image};
                },
                0,
                {"Bad sectors repair cannot mend, by file", "  system area: 1 sector (3)\n",
                 "Nothing to repair: no sector has codes that fresh ones would mend. Nothing was written.\n",
                 "Left as found, as repair cannot mend them: 3 sectors.\n"},
                {}},
        CliCase{"RepairGivenBothAnswers", [](Workbench& b) { return Arranged{{"repair", "--yes", "--no", b.Image()}, {}, b.disc.image}; },
                2, {}, {"excludes"}},
        CliCase{"RepairWithNoImageGiven", [](Workbench&) { return Arranged{{"repair", "--yes"}, {}}; }, 2, {}, {"IMAGE is required"}},
        CliCase{"RepairOfAMissingFile", [](Workbench& b) { return Arranged{{"repair", "--yes", b.folder.File("none.bin")}, {}}; }, 1,
                {}, {"none.bin: no such file."}},
        CliCase{"RepairOfAFolder", [](Workbench& b) { return Arranged{{"repair", "--yes", b.folder.File("")}, {}}; }, 1, {},
                {"is a folder, not a disc image."}},
        CliCase{"RepairOfAnEmptyFile", [](Workbench& b) { return Arranged{{"repair", "--yes", b.folder.Write("empty.bin", {})}, {}}; },
                1, {}, {"empty.bin is empty"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RepairCli, ASecondRepairFindsNothingToDo) {
    Workbench bench;
    bench.Stale(bench.At("\\BIN\\TEX_00.BIN", 1));
    const std::string image = bench.Image();
    ASSERT_EQ(Cli({"repair", "--yes", image}).exitCode, 0);
    const Bytes repaired = ReadBytes(image);
    const ChildResult again = Cli({"repair", "--yes", image});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("Nothing to repair"), std::string::npos) << again.out;
    EXPECT_EQ(again.err, "");
    EXPECT_TRUE(ReadBytes(image) == repaired);
    EXPECT_EQ(Cli({"verify", image}).exitCode, 0);
}

TEST(RepairCliLock, RefusesWhileAnotherProcessHoldsTheImage) {
    Workbench bench;
    bench.Stale(bench.At("\\BIN\\TEX_00.BIN", 1));
    const std::string image = bench.Image();
    // A reader's lock is enough to keep a repair out.
    auto reader = platform::File::Open(platform::PathFromUtf8(image), platform::OpenMode::Read);
    ASSERT_TRUE(reader && reader->TryLock(platform::File::Lock::Shared));
    const ChildResult result = Cli({"repair", "--yes", image});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("in use by another Kitloom process; nothing was changed."), std::string::npos) << result.err;
    EXPECT_TRUE(ReadBytes(image) == bench.disc.image);
}

TEST(VerifyCliLock, RefusesWhileAnotherProcessWritesTheImage) {
    Workbench bench;
    const std::string image = bench.Image();
    // The lock an insertion holds while it writes.
    auto writer = platform::File::Open(platform::PathFromUtf8(image), platform::OpenMode::ReadWrite);
    ASSERT_TRUE(writer && writer->TryLock(platform::File::Lock::Exclusive));
    const ChildResult result = Cli({"verify", image});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("in use by another Kitloom process"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST(VerifyCliJournal, RecoversAnInterruptedChangeFirst) {
    Workbench bench;
    const std::string image = bench.Image();
    // A journal never completed: the change it began never touched the image.
    const std::string journal = bench.folder.Write("disc.bin.kitloom-journal", Bytes(40, 0x11));
    const ChildResult result = Cli({"verify", image});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST(VerifyCliSample, FindsTheSampleImageSound) {
    TempFolder folder;
    const std::string image = folder.File("sample.bin");
    ASSERT_EQ(Cli({"make-sample-image", "--game", "1", image}).exitCode, 0);
    const ChildResult result = Cli({"verify", image});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("sound, codes match\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("empty (all zero), sound\n"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Every sector is sound.\n"), std::string::npos) << result.out;
    const ChildResult repair = Cli({"repair", image});
    EXPECT_EQ(repair.exitCode, 0) << repair.out << repair.err;
    EXPECT_NE(repair.out.find("Nothing to repair"), std::string::npos) << repair.out;
}

TEST(VerifyCliSample, RepairMendsADamagedSampleImage) {
    TempFolder folder;
    const std::string image = folder.File("sample.bin");
    ASSERT_EQ(Cli({"make-sample-image", "--game", "1", image}).exitCode, 0);
    // A patch that left the old codes: one byte of the first block of \BIN\TEX_00.BIN.
    const ChildResult listing = Cli({"ls", image});
    const std::size_t at = listing.out.find("\\BIN\\TEX_00.BIN\t");
    ASSERT_NE(at, std::string::npos) << listing.out;
    const std::uint64_t sector = std::stoull(listing.out.substr(at + 16));
    {
        auto file = platform::File::Open(platform::PathFromUtf8(image), platform::OpenMode::ReadWrite);
        std::array<std::uint8_t, 1> byte{};
        ASSERT_TRUE(file && file->ReadExactly(sector * disc::Sector::RawSize + Data + 40, byte));
        byte[0] ^= 0x33;
        ASSERT_TRUE(file->WriteAt(sector * disc::Sector::RawSize + Data + 40, byte) && file->Close());
    }
    const ChildResult damaged = Cli({"verify", image});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.out.find("\\BIN\\TEX_00.BIN: 1 sector, " + Sector(sector)), std::string::npos) << damaged.out;
    const ChildResult repair = Cli({"repair", "--yes", image});
    EXPECT_EQ(repair.exitCode, 0) << repair.out << repair.err;
    EXPECT_NE(repair.out.find("Repaired 1 sector"), std::string::npos) << repair.out;
    const ChildResult verified = Cli({"verify", image});
    EXPECT_EQ(verified.exitCode, 0) << verified.out;
}

} // namespace
} // namespace kitloom::testing
