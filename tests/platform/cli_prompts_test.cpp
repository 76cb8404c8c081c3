#include "platform/cli_prompts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace kitloom::platform;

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

TEST(CliPrompts, MessageShowsCaptionAndText) {
    std::FILE* output = std::tmpfile();
    CliPrompts prompts(std::nullopt, nullptr, output);
    EXPECT_EQ(prompts.Show("Editing successful!", "Operation succesfully completed!", Icon::Information, Buttons::Ok),
              Answer::Ok);
    const std::string text = Contents(output);
    EXPECT_NE(text.find("Operation succesfully completed!"), std::string::npos);
    EXPECT_NE(text.find("Editing successful!"), std::string::npos);
    std::fclose(output);
}

} // namespace
