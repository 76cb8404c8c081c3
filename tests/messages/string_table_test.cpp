#include "messages/string_table.h"

#include <gtest/gtest.h>

#include <array>

using kitloom::messages::FormatString;
using kitloom::messages::IsUtf8;
using kitloom::messages::LoadString;
using kitloom::messages::StringCount;
using kitloom::messages::StringId;

TEST(StringTable, LoadsByNumberAndGivesNothingForUnknownNumbers) {
    EXPECT_EQ(LoadString(137), "Editing successful!");
    EXPECT_EQ(LoadString(102), "Error opening imagefile!\nFile not found!");
    EXPECT_TRUE(LoadString(103).empty());
    EXPECT_TRUE(LoadString(-1).empty());
    EXPECT_TRUE(LoadString(1000).empty());
}

struct FormatCase {
    const char* format;
    std::array<std::string_view, 2> values;
    const char* expected;
};

class FormatStringTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatStringTest, FillsEachPlaceholderInOrder) {
    EXPECT_EQ(FormatString(GetParam().format, GetParam().values), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Placeholders, FormatStringTest,
    ::testing::Values(FormatCase{"%s and %s", {"a", "b"}, "a and b"},
                      // A value is never read as a format.
                      FormatCase{"[%s] %s", {"100%s", "%d"}, "[100%s] %d"},
                      FormatCase{"%s only", {"x", "unused"}, "x only"},
                      FormatCase{"%s %s %s", {"x", "y"}, "x y "},
                      FormatCase{"50%% %s%", {"done", ""}, "50% done%"}));

TEST(StringTable, SummaryTakesItsSixValues) {
    const std::string text = FormatString(LoadString(173), {"G", "I", "R", "TEX_08.BIN", "W", "TEX_11.BIN"});
    EXPECT_EQ(text, "Game name : G\nImagefile name : I\nTeam to insert : R\nTEX file name to insert : TEX_08.BIN\n"
                    "Team shirt to overwrite : W\nTEX file name to overwrite : TEX_11.BIN\n\nProceed with command?");
}

struct Utf8Case {
    const char* name;
    std::string_view text;
    bool valid;
};
class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, TellsWellFormedUtf8) { EXPECT_EQ(IsUtf8(GetParam().text), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Test,
    ::testing::Values(Utf8Case{"Ascii", "Editing successful!", true},
                      Utf8Case{"TwoAndThreeBytes", "\xC3\x89quipe \xE2\x82\xAC", true},
                      Utf8Case{"FourBytes", "\xF0\x9F\x8F\x86", true},
                      Utf8Case{"Latin1Byte", "\xC9quipe", false},
                      Utf8Case{"CutShort", "\xE2\x82", false},
                      Utf8Case{"LoneContinuation", "a\x80", false},
                      Utf8Case{"Overlong", "\xC0\xAF", false},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"PastTheLastCharacter", "\xF4\x90\x80\x80", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The build refuses a text that is not UTF-8; this is the same check, at run time.
TEST(StringTable, EveryTextIsUtf8) {
    for (int number = 101; number <= 178; ++number) EXPECT_TRUE(IsUtf8(LoadString(number))) << number;
    for (std::size_t id = 0; id < StringCount; ++id)
        EXPECT_TRUE(IsUtf8(LoadString(static_cast<StringId>(id)))) << id;
}
