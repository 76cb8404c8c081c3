#include "cli/cli_prompts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace kitloom::cli;

namespace {

std::string Contents(std::FILE* file) {
    std::rewind(file);
    std::string text;
    int c;
    while ((c = std::fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
    return text;
}

struct QuestionCase {
    std::optional<Answer> preset;
    Answer expected;
};

class CliQuestion : public ::testing::TestWithParam<QuestionCase> {};

TEST_P(CliQuestion, PresetAnswersElseNoWithoutATerminal) {
    std::FILE* input = std::tmpfile();  // not a terminal
    std::FILE* output = std::tmpfile();
    CliPrompts prompts(GetParam().preset, input, output);
    EXPECT_EQ(prompts.Show("Proceed with command?", "", Icon::Information, Buttons::YesNo), GetParam().expected);
    EXPECT_NE(Contents(output).find("Proceed with command?"), std::string::npos);
    std::fclose(input);
    std::fclose(output);
}

INSTANTIATE_TEST_SUITE_P(Answers, CliQuestion,
                         ::testing::Values(QuestionCase{Answer::Yes, Answer::Yes},
                                           QuestionCase{Answer::No, Answer::No},
                                           QuestionCase{std::nullopt, Answer::No}));

// A terminal gets no window caption: an error is marked as kitloom-cli's, anything else is
// its text alone.
struct MessageCase {
    const char* text;
    const char* caption;
    Icon icon;
    const char* printed;
};
class CliMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(CliMessage, PrintsErrorsAsTheProgramsAndOtherMessagesPlainly) {
    std::FILE* output = std::tmpfile();
    CliPrompts prompts(std::nullopt, nullptr, output);
    EXPECT_EQ(prompts.Show(GetParam().text, GetParam().caption, GetParam().icon, Buttons::Ok), Answer::Ok);
    EXPECT_EQ(Contents(output), GetParam().printed);
    std::fclose(output);
}

INSTANTIATE_TEST_SUITE_P(
    Icons, CliMessage,
    ::testing::Values(MessageCase{"Editing successful!", "Operation succesfully completed!", Icon::Information,
                                  "Editing successful!\n"},
                      MessageCase{"Error opening imagefile!\nFile not found!", "", Icon::Error,
                                  "kitloom-cli: Error opening imagefile!\nFile not found!\n"},
                      MessageCase{"Custom file not specified!", "Warning, error!", Icon::Error,
                                  "kitloom-cli: Custom file not specified!\n"},
                      MessageCase{"A note.", "", Icon::None, "A note.\n"}));

} // namespace
