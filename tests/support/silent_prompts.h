#pragma once
// Prompts that answer every question at once with a fixed answer and print nothing, for
// the fuzz targets and benchmarks: a run never blocks and never floods its output. A
// message with only an OK button is answered OK.
#include "platform/prompts.h"

namespace kitloom::testing {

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

} // namespace kitloom::testing
