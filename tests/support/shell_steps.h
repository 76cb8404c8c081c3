#pragma once
// The steps of a command as the windows and kitloom-cli run them, for the tests that go
// through a whole command as a user meets it: what the core says is shown on the prompts,
// its questions are asked there, and the answer decides the next step.
#include <cstdint>
#include <string>

#include "composer/composer.h"
#include "games/team_table.h"
#include "messages/check_conclusion.h"
#include "messages/error.h"
#include "messages/prompts.h"
#include "sample/sample_image.h"

namespace kitloom::testing {

// A check's verdict once its question (if any) was answered on the prompts.
using messages::Conclude;

// An image check as the main window runs it: the accepted size becomes the expected one.
inline messages::CheckResult ConcludeImageCheck(messages::Prompts& prompts, const messages::CheckAnswer& check,
                                                std::uint64_t& expectedImageSize) {
    const messages::CheckResult result = Conclude(prompts, check);
    if (result == messages::CheckResult::Accepted) expectedImageSize = check->size;
    return result;
}

// Make File: true when the file was made.
inline bool Compose(const composer::ComposerInputs& inputs, messages::Prompts& prompts) {
    if (const auto usable = composer::CheckComposeInputs(inputs); !usable) {
        messages::Show(prompts, usable.error());
        return false;
    }
    if (!messages::Ask(prompts, composer::ComposeQuestion(inputs))) return false;
    if (const auto replace = composer::ReplaceQuestion(inputs.newFilePath); replace && !messages::Ask(prompts, *replace))
        return false;
    const auto made = composer::MakeTexFile(inputs);
    if (!made) {
        messages::Show(prompts, made.error());
        return false;
    }
    messages::Show(prompts, *made);
    return true;
}

// make-sample-image: true when the image was written.
inline bool MakeSampleImage(games::GameId game, const std::string& outPath, messages::Prompts& prompts) {
    const auto question = sample::PrepareSampleImage(game, outPath);
    if (!question) {
        messages::Show(prompts, question.error());
        return false;
    }
    if (*question && !messages::Ask(prompts, **question)) return false;
    const auto written = sample::WriteSampleImage(game, outPath);
    if (!written) messages::Show(prompts, written.error());
    return written.has_value();
}

} // namespace kitloom::testing
