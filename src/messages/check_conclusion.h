#pragma once
// The shell's half of a check of a chosen file: the windows and kitloom-cli show what the
// check said and ask its question here, so both word a check the same way.
#include "messages/chosen_file.h"
#include "messages/error.h"
#include "messages/prompts.h"

namespace kitloom::messages {

// Shows the check's notices, then its refusal or its question. Accepted when the check let
// the file through (after a Yes, if it asked); Declined after a No.
inline CheckResult Conclude(Prompts& prompts, const CheckAnswer& answer) {
    if (!answer) {
        Show(prompts, answer.error().error);
        return answer.error().result;
    }
    for (const Message& notice : answer->notices) Show(prompts, notice);
    if (answer->question && !Ask(prompts, *answer->question)) return CheckResult::Declined;
    return CheckResult::Accepted;
}

} // namespace kitloom::messages
