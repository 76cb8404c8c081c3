#include "disc/image_journal.h"

namespace kitloom::disc {
namespace { WriteStepHook stepHook = nullptr; }
std::string JournalPath(const std::string& imagePath) { return imagePath + ".kitloom-journal"; }
RecoveryOutcome RecoverInterruptedChange(const std::string&, platform::Prompts&) { return RecoveryOutcome::NothingToDo; }
void SetWriteStepHook(WriteStepHook hook) { stepHook = hook; }
} // namespace kitloom::disc
