#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "shirt_sets/shirt_set_folder.h"
#include "support/temp_folder.h"

namespace kitloom::shirt_sets {
namespace {

namespace fs = std::filesystem;
using messages::StringId;
using testing::Bytes;
using testing::Pattern;
using testing::ReadBytes;
using testing::TempFolder;

constexpr games::GameId JLeague = 1;      // 41 teams
constexpr games::GameId IssEnglish = 3;   // 105 teams

// Whether the folder's file system takes TEX_05.BIN and tex_05.bin for one name.
bool NamesIgnoreCase(const TempFolder& folder) {
    folder.Write("case", Bytes{1});
    return platform::FileExists(folder.Path() / "CASE");
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// ---- Which team a file belongs to

struct NameCase {
    games::GameId game;
    const char* name;
    std::optional<std::size_t> team;
};
class FileNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(FileNames, BelongToTheTeamWhoseDiscNameTheyAreInAnyCase) {
    EXPECT_EQ(TeamOfFileName(GetParam().game, GetParam().name), GetParam().team) << GetParam().name;
}
INSTANTIATE_TEST_SUITE_P(
    Names, FileNames,
    ::testing::Values(NameCase{JLeague, "TEX_05.BIN", 5}, NameCase{JLeague, "tex_05.bin", 5},
                      NameCase{JLeague, "Tex_40.Bin", 40}, NameCase{JLeague, "TEX_41.BIN", std::nullopt},
                      NameCase{IssEnglish, "TEX_41.BIN", 41}, NameCase{IssEnglish, "tex_a4.bin", 104},
                      NameCase{IssEnglish, "TEX_A5.BIN", std::nullopt}, NameCase{JLeague, "TEX_5.BIN", std::nullopt},
                      NameCase{JLeague, "TEX_05.BIN.bak", std::nullopt}, NameCase{JLeague, " TEX_05.BIN", std::nullopt},
                      NameCase{JLeague, "teams.txt", std::nullopt}, NameCase{7, "TEX_05.BIN", std::nullopt}));

// ---- Reading a set folder

TEST(ReadSetFolder, TakesTeamFilesInTeamOrderAndListsTheRestAsIgnored) {
    TempFolder folder;
    folder.Write("tex_07.bin", Pattern(100, 7));
    folder.Write("TEX_02.BIN", Pattern(100, 2));
    folder.Write("notes.txt", BytesOf("mine"));
    folder.Write("TEX_99.BIN", Pattern(10, 9)); // no team 99 in the J-League game
    fs::create_directory(folder.Path() / "TEX_03.BIN"); // a folder holds no shirts
    const auto set = ReadSetFolder(JLeague, folder.File(""));
    ASSERT_TRUE(set.has_value()) << set.error().Text();
    ASSERT_EQ(set->files.size(), 2u);
    EXPECT_EQ(set->files[0].team, 2u);
    EXPECT_EQ(set->files[0].name, "TEX_02.BIN");
    EXPECT_EQ(set->files[1].team, 7u);
    EXPECT_EQ(set->files[1].name, "tex_07.bin");
    EXPECT_EQ(ReadBytes(set->files[1].path), Pattern(100, 7));
    EXPECT_EQ(set->ignored, (std::vector<std::string>{"TEX_03.BIN", "TEX_99.BIN", "notes.txt"}));
    EXPECT_FALSE(set->indexNotice.has_value());
}

TEST(ReadSetFolder, RefusesWhatIsNoSetNamingTheFolder) {
    TempFolder folder;
    const std::string file = folder.Write("TEX_05.BIN", Pattern(10, 1));
    const std::string empty = folder.File("empty");
    fs::create_directory(empty);
    const std::string strangers = folder.File("strangers");
    fs::create_directory(strangers);
    testing::WriteBytes(strangers + "/readme.txt", BytesOf("x"));
    testing::WriteBytes(strangers + "/teams.txt", BytesOf("x"));
    struct Case {
        std::string path;
        StringId id;
    };
    for (const Case& c : {Case{folder.File("missing"), StringId::ShirtSetFolderMissing},
                          Case{file, StringId::ShirtSetNotAFolder}, Case{empty, StringId::ShirtSetEmpty},
                          Case{strangers, StringId::ShirtSetEmpty}}) {
        const auto set = ReadSetFolder(JLeague, c.path);
        ASSERT_FALSE(set.has_value()) << c.path;
        EXPECT_EQ(set.error().Id(), c.id) << c.path;
        EXPECT_EQ(set.error().Values().front(), c.path);
    }
}

TEST(ReadSetFolder, RefusesTwoFilesForOneTeamNamingEveryTeamAtFault) {
    TempFolder folder;
    if (NamesIgnoreCase(folder)) GTEST_SKIP() << "names ignore case here";
    fs::remove(folder.Path() / "case");
    folder.Write("TEX_05.BIN", Pattern(10, 1));
    folder.Write("tex_05.bin", Pattern(10, 2));
    folder.Write("TEX_09.BIN", Pattern(10, 3));
    folder.Write("Tex_09.bin", Pattern(10, 4));
    folder.Write("TEX_10.BIN", Pattern(10, 5));
    const auto set = ReadSetFolder(JLeague, folder.File(""));
    ASSERT_FALSE(set.has_value());
    EXPECT_EQ(set.error().Id(), StringId::ShirtSetTwoFilesForOneTeam);
    const std::string text = set.error().Text();
    EXPECT_NE(text.find("TEX_05.BIN, tex_05.bin"), std::string::npos) << text;
    EXPECT_NE(text.find("TEX_09.BIN, Tex_09.bin"), std::string::npos) << text;
    EXPECT_EQ(text.find("TEX_10.BIN"), std::string::npos) << text;
}

// ---- teams.txt

TEST(Index, WhatFormatIndexWritesIsWellFormedAndReadable) {
    const std::vector<IndexLine> lines{{0, "TEX_00.BIN", 1234}, {104, "TEX_A4.BIN", 99}};
    const std::string text = FormatIndex(IssEnglish, lines);
    const auto table = games::TeamTableOf(IssEnglish);
    EXPECT_EQ(text, "ISSPro Evolution 2 (English)\n0\tTEX_00.BIN\t" + std::string(table[0]) + "\t1234\n104\tTEX_A4.BIN\t" +
                        std::string(table[104]) + "\t99\n");
    EXPECT_TRUE(IndexWellFormed(IssEnglish, text));
    EXPECT_FALSE(IndexWellFormed(JLeague, text)) << "another game's index";
}

TEST(Index, AnythingElseIsMalformed) {
    const std::string head = "Winning Eleven 2000 J-League\n";
    struct Case {
        const char* why;
        std::string text;
        bool wellFormed;
    };
    for (const Case& c : {
             Case{"game only", head, true},
             Case{"lines ended by CR LF", "Winning Eleven 2000 J-League\r\n5\tTEX_05.BIN\tX\t10\r\n", true},
             Case{"empty", "", false},
             Case{"no final line break", head + "5\tTEX_05.BIN\tX\t10", false},
             Case{"three fields", head + "5\tTEX_05.BIN\t10\n", false},
             Case{"index and file disagree", head + "6\tTEX_05.BIN\tX\t10\n", false},
             Case{"no such team", head + "41\tTEX_41.BIN\tX\t10\n", false},
             Case{"size no number", head + "5\tTEX_05.BIN\tX\tten\n", false},
             Case{"index no number", head + "-5\tTEX_05.BIN\tX\t10\n", false},
             Case{"blank line", head + "\n", false},
             Case{"binary", std::string("\0\xff\n", 3), false},
         })
        EXPECT_EQ(IndexWellFormed(JLeague, c.text), c.wellFormed) << c.why;
}

TEST(ReadSetFolder, AMalformedIndexIsReportedNeverFatal) {
    TempFolder folder;
    folder.Write("TEX_05.BIN", Pattern(10, 1));
    folder.Write("teams.txt", BytesOf("this is no index"));
    const auto set = ReadSetFolder(JLeague, folder.File(""));
    ASSERT_TRUE(set.has_value()) << set.error().Text();
    ASSERT_TRUE(set->indexNotice.has_value());
    EXPECT_EQ(set->indexNotice->Id(), StringId::ShirtSetIndexMalformed);
    EXPECT_EQ(set->indexNotice->Values(), std::vector<std::string>{folder.File("teams.txt")});
    EXPECT_EQ(set->files.size(), 1u);
    EXPECT_TRUE(set->ignored.empty()) << "teams.txt is part of a set";

    folder.Write("teams.txt", BytesOf(FormatIndex(JLeague, std::vector<IndexLine>{{5, "TEX_05.BIN", 10}})));
    const auto again = ReadSetFolder(JLeague, folder.File(""));
    ASSERT_TRUE(again.has_value());
    EXPECT_FALSE(again->indexNotice.has_value());
}

// ---- Writing a set

TEST(WriteSet, WritesEveryFileWholeAndTheIndexLast) {
    TempFolder folder;
    const std::string set = folder.File("new set");
    const std::vector<SetEntry> entries{{3, Pattern(3000, 3)}, {40, Pattern(17, 40)}};
    EXPECT_EQ(FilesWritingWouldReplace(JLeague, set, entries)->size(), 0u) << "a folder not there yet";
    const auto written = WriteSet(JLeague, set, entries, folder.File("image.bin"));
    ASSERT_TRUE(written.has_value()) << written.error().Text();
    EXPECT_EQ(*written, (std::vector<std::string>{"TEX_03.BIN", "TEX_40.BIN", "teams.txt"}));
    EXPECT_EQ(ReadBytes(set + "/TEX_03.BIN"), Pattern(3000, 3));
    EXPECT_EQ(ReadBytes(set + "/TEX_40.BIN"), Pattern(17, 40));
    const std::string index = Text(ReadBytes(set + "/teams.txt"));
    EXPECT_EQ(index, FormatIndex(JLeague, std::vector<IndexLine>{{3, "TEX_03.BIN", 3000}, {40, "TEX_40.BIN", 17}}));

    // Written again, over itself: the folder reads back as the same set.
    const auto replaced = FilesWritingWouldReplace(JLeague, set, entries);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_EQ(*replaced, (std::vector<std::string>{"TEX_03.BIN", "TEX_40.BIN", "teams.txt"}));
    const auto onlyOne = FilesWritingWouldReplace(JLeague, set, std::vector<SetEntry>{{40, {}}});
    EXPECT_EQ(*onlyOne, (std::vector<std::string>{"TEX_40.BIN", "teams.txt"}));
    const auto read = ReadSetFolder(JLeague, set);
    ASSERT_TRUE(read.has_value());
    EXPECT_FALSE(read->indexNotice.has_value());
    EXPECT_EQ(read->files.size(), 2u);
}

TEST(WriteSet, KeepsTheNameATeamsFileHasInTheFolder) {
    TempFolder folder;
    folder.Write("tex_03.bin", Pattern(10, 1));
    const auto written = WriteSet(JLeague, folder.File(""), std::vector<SetEntry>{{3, Pattern(20, 2)}}, "");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->front(), "tex_03.bin");
    EXPECT_EQ(ReadBytes(folder.File("tex_03.bin")), Pattern(20, 2));
    const auto set = ReadSetFolder(JLeague, folder.File(""));
    ASSERT_TRUE(set.has_value()) << "still one file for the team: " << set.error().Text();
    EXPECT_FALSE(set->indexNotice.has_value());
}

TEST(WriteSet, NeverWritesOverTheImageItReadsAndLeavesEverythingAsItWas) {
    TempFolder folder;
    const std::string image = folder.Write("TEX_04.BIN", Pattern(5000, 9)); // the image, kept under a team's name
    const auto written = WriteSet(JLeague, folder.File(""),
                                  std::vector<SetEntry>{{2, Pattern(10, 2)}, {4, Pattern(10, 4)}}, image);
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().Id(), StringId::OutputIsInput);
    EXPECT_EQ(ReadBytes(image), Pattern(5000, 9));
    EXPECT_FALSE(platform::FileExists(folder.Path() / "TEX_02.BIN")) << "refused before anything was written";
}

TEST(WriteSet, AFileInPlaceOfTheFolderIsRefused) {
    TempFolder folder;
    const std::string file = folder.Write("set", Pattern(10, 1));
    const std::vector<SetEntry> entries{{2, Pattern(10, 2)}};
    const auto written = WriteSet(JLeague, file, entries, "");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().Id(), StringId::ShirtSetNotAFolder);
    EXPECT_EQ(FilesWritingWouldReplace(JLeague, file, entries).error().Id(), StringId::ShirtSetNotAFolder);
    EXPECT_EQ(ReadBytes(file), Pattern(10, 1));
}

} // namespace
} // namespace kitloom::shirt_sets
