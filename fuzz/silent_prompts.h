#pragma once
// Prompts for fuzzing: answers every question at once with a fixed answer and prints
// nothing, so a body never blocks and never floods the fuzzer's output.
#include "platform/prompts.h"

namespace kitloom::fuzz {

class SilentPrompts : public platform::Prompts {
public:
    explicit SilentPrompts(platform::Answer answer = platform::Answer::Yes) : answer(answer) {}
    platform::Answer Show(std::string_view, std::string_view, platform::Icon, platform::Buttons buttons) override {
        ++shownCount;
        return buttons == platform::Buttons::Ok ? platform::Answer::Ok : answer;
    }
    int shownCount = 0;

private:
    platform::Answer answer;
};

} // namespace kitloom::fuzz
