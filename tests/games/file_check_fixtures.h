#pragma once
// What the file check tests share: image bytes with or without the raw signature, the
// texts of the check's questions and refusals, and a check of either kind of file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "games/file_check.h"
#include "support/scripted_prompts.h"
#include "support/shell_steps.h"
#include "support/temp_folder.h"

namespace kitloom::games {

namespace fs = std::filesystem;
using messages::Answer;
using messages::Buttons;
using messages::Icon;
using testing::ScriptedPrompts;
using testing::TempFolder;

inline const std::vector<std::uint8_t> Signature = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x02, 0x00, 0x02};

inline constexpr const char* NotRawQuestion =
    "Error opening imagefile!\nThe file SHOULD be a valid standard BIN!\n\nDo you want to continue (at your risk)?";
inline constexpr const char* TexQuestion =
    "Error opening TEX file!\nThe file SHOULD be a valid standard TEX BIN!\n\nDo you want to continue (at your risk)?";

inline std::vector<std::uint8_t> ImageBytes(std::size_t size, bool signature) {
    std::vector<std::uint8_t> bytes(size, 0x5A);
    if (signature) std::copy_n(Signature.begin(), std::min(size, Signature.size()), bytes.begin());
    return bytes;
}

inline constexpr const char* ImageAttributes = "Error opening imagefile!\nThe file SHOULD have Normal or Archive attributes.";
inline constexpr const char* TexAttributes =
    "Error opening file to read!\nThe file SHOULD have Normal or Archive or ReadOnly attributes.";

struct RefusalCase {
    const char* name;
    FileKind kind;
    const char* text;
};
class Refusal : public ::testing::TestWithParam<RefusalCase> {};

inline std::optional<CheckResult> Check(FileKind kind, const std::string& path, ScriptedPrompts& prompts) {
    std::uint64_t expected = 4704;
    return kind == FileKind::Image ? testing::ConcludeImageCheck(prompts, CheckImageFile(path, expected), expected)
                                   : testing::Conclude(prompts, CheckCustomTexFile(path));
}

inline void ExpectSingleRefusal(const ScriptedPrompts& prompts, const std::string& text) {
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, text);
    EXPECT_EQ(prompts.shown[0].caption, "");
    EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
    EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
}

// Both checks on a file that is found but cannot be read: each ends with one error that
// names the file, and the accepted size stays as it was.
inline void ExpectFileErrorNamingTheFile(const std::string& path) {
    for (FileKind kind : {FileKind::Image, FileKind::Tex}) {
        ScriptedPrompts prompts;
        std::uint64_t expected = 4704;
        const CheckResult result =
            kind == FileKind::Image ? testing::ConcludeImageCheck(prompts, CheckImageFile(path, expected), expected)
                                    : testing::Conclude(prompts, CheckCustomTexFile(path));
        EXPECT_EQ(result, CheckResult::FileError);
        ASSERT_EQ(prompts.shown.size(), 1u);
        EXPECT_NE(prompts.shown[0].text.find(path), std::string::npos);
        EXPECT_EQ(prompts.shown[0].icon, Icon::Error);
        EXPECT_EQ(prompts.shown[0].buttons, Buttons::Ok);
        EXPECT_EQ(expected, 4704u);
    }
}

} // namespace kitloom::games
