#pragma once
// Prompts that answer every question at once with a fixed answer and print nothing, for
// the fuzz targets and benchmarks: a run never blocks and never floods its output. A
// message with only an OK button is answered OK.
#include "messages/prompts.h"

namespace kitloom::testing {

class SilentPrompts : public messages::Prompts {
public:
    explicit SilentPrompts(messages::Answer answer = messages::Answer::Yes) : answer(answer) {}
    messages::Answer Show(std::string_view, std::string_view, messages::Icon, messages::Buttons buttons) override {
        ++shownCount;
        return buttons == messages::Buttons::Ok ? messages::Answer::Ok : answer;
    }
    int shownCount = 0;

private:
    messages::Answer answer;
};

} // namespace kitloom::testing
