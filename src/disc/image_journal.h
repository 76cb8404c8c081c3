#pragma once
// Crash safety for changes to an image. Before the first byte of an image changes, the
// original bytes of every range about to be written go into a journal beside it
// (IMAGE.kitloom-journal). A journal that survives a crash is rolled back by the next
// operation that opens the image.
#include <cstdint>
#include <string>

#include "platform/prompts.h"

namespace kitloom::disc {

enum class RecoveryOutcome {
    NothingToDo,        // no journal
    RolledBack,         // an interrupted change was undone
    DiscardedIncomplete,// the journal was never completed, so the image was never touched
    ForeignJournal,     // a journal for another image size; left alone, image must not be written
    InUse,              // another process holds the image
    Failed,             // the journal could not be read or applied; image must not be written
};

// True when after this outcome the image may be opened for writing.
constexpr bool MayWrite(RecoveryOutcome outcome) {
    return outcome == RecoveryOutcome::NothingToDo || outcome == RecoveryOutcome::RolledBack ||
           outcome == RecoveryOutcome::DiscardedIncomplete;
}

std::string JournalPath(const std::string& imagePath);

// Every operation that opens an image calls this first. It tells the user once, through
// prompts, when it undid an interrupted change or when it found a journal it must leave.
RecoveryOutcome RecoverInterruptedChange(const std::string& imagePath, platform::Prompts& prompts);

// Test hook: called before every write and flush step of an insertion, numbered from 1.
using WriteStepHook = void (*)(int step);
void SetWriteStepHook(WriteStepHook hook);

} // namespace kitloom::disc
