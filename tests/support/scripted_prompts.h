#pragma once
// Prompts for tests: records every message and answers questions from a queue.
// A question with no answer queued is recorded as unexpected and answered No;
// tests check `unexpectedQuestions` (gtest: EXPECT_EQ(prompts.unexpectedQuestions, 0)).
#include <deque>
#include <string>
#include <vector>

#include "platform/prompts.h"

namespace kitloom::testing {

struct ShownMessage {
    std::string text;
    std::string caption;
    platform::Icon icon = platform::Icon::None;
    platform::Buttons buttons = platform::Buttons::Ok;
};

class ScriptedPrompts : public platform::Prompts {
public:
    std::vector<ShownMessage> shown;
    std::deque<platform::Answer> answers;
    int unexpectedQuestions = 0;

    ScriptedPrompts& Answering(platform::Answer answer) {
        answers.push_back(answer);
        return *this;
    }

    platform::Answer Show(std::string_view text, std::string_view caption, platform::Icon icon,
                          platform::Buttons buttons) override {
        shown.push_back({std::string(text), std::string(caption), icon, buttons});
        if (buttons == platform::Buttons::Ok) return platform::Answer::Ok;
        if (answers.empty()) {
            ++unexpectedQuestions;
            return platform::Answer::No;
        }
        const platform::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : shown) texts.push_back(message.text);
        return texts;
    }
};

} // namespace kitloom::testing
