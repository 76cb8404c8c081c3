#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <array>

using kitloom::platform::FormatString;
using kitloom::platform::LoadString;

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
