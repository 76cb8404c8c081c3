#pragma once
// Prompts for tests: records every message and answers questions from a queue.
// A question with no answer queued is recorded as unexpected and answered No;
// tests check `unexpectedQuestions` (gtest: EXPECT_EQ(prompts.unexpectedQuestions, 0)).
#include <deque>
#include <string>
#include <vector>

#include "messages/prompts.h"

namespace kitloom::testing {

struct ShownMessage {
    std::string text;
    std::string caption;
    messages::Icon icon = messages::Icon::None;
    messages::Buttons buttons = messages::Buttons::Ok;
};

class ScriptedPrompts : public messages::Prompts {
public:
    std::vector<ShownMessage> shown;
    std::deque<messages::Answer> answers;
    int unexpectedQuestions = 0;

    ScriptedPrompts& Answering(messages::Answer answer) {
        answers.push_back(answer);
        return *this;
    }

    messages::Answer Show(std::string_view text, std::string_view caption, messages::Icon icon,
                          messages::Buttons buttons) override {
        shown.push_back({std::string(text), std::string(caption), icon, buttons});
        if (buttons == messages::Buttons::Ok) return messages::Answer::Ok;
        if (answers.empty()) {
            ++unexpectedQuestions;
            return messages::Answer::No;
        }
        const messages::Answer answer = answers.front();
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
