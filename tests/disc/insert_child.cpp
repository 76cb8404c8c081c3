// The other process of the crash-safety tests. Usage:
//   disc_insert_child insert IMAGE KEY SOURCE STEP
//       one insertion killed just before write or flush step STEP, as a crash or a power
//       cut would end it (0: never)
//   disc_insert_child repair IMAGE STEP
//       the same for a repair, its question answered Yes
//   disc_insert_child insert-limited IMAGE KEY SOURCE BYTES
//       one insertion while no file may grow past BYTES, as on a full disk (POSIX only)
//   disc_insert_child extract IMAGE KEY OUT STEP
//       one extraction killed just before step STEP of writing OUT whole (0: never)
//   disc_insert_child compose OUT SOURCE STEP
//       the same for a composition of every slot from SOURCE, its question answered Yes
//   disc_insert_child hold-lock IMAGE READY
//       takes the image's write lock, creates the file READY, and holds the lock until
//       READY is removed, as another Kitloom in the middle of an insertion
// Each message an insertion shows goes to stderr followed by the byte 0x1E. Exit status:
// 0 done, 1 refused, 2 usage error, 3 the image could not be opened.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "composer/composer.h"
#include "disc/disc_catalogue.h"
#include "disc/file_image_store.h"
#include "health/repair_image.h"
#include "messages/error.h"
#include "platform/file.h"
#include "step_fault_store.h"
#include "support/shown_catalogue.h"
#include "support/child_process.h"
#include "support/shell_steps.h"
#include "support/write_failure.h"

namespace {

using namespace kitloom;

constexpr int Done = 0, Refused = 1, Usage = 2, NotOpened = 3;
constexpr char MessageEnd = '\x1E';
constexpr std::chrono::seconds LongestHold{120};

class StderrPrompts : public messages::Prompts {
public:
    explicit StderrPrompts(messages::Answer answer = messages::Answer::No) : answer(answer) {}
    messages::Answer Show(std::string_view text, std::string_view, messages::Icon, messages::Buttons) override {
        std::fprintf(stderr, "%.*s%c", static_cast<int>(text.size()), text.data(), MessageEnd);
        return answer;
    }

private:
    messages::Answer answer;
};

testing::StepFaultStore::AtStep KillAt(int killAt) {
    return [killAt](int step) {
        if (step == killAt) testing::KillThisProcess();
        return true;
    };
}

int Insert(const std::vector<std::string>& args, int killAt) {
    disc::FileImageStore files(args[0]);
    testing::StepFaultStore store(files, KillAt(killAt));
    StderrPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    if (!catalogue.Open(store)) return NotOpened;
    return catalogue.InsertFile(args[1], args[2]) ? Done : Refused;
}

int Repair(const std::vector<std::string>& args, int killAt) {
    disc::FileImageStore files(args[0]);
    testing::StepFaultStore store(files, KillAt(killAt));
    StderrPrompts prompts(messages::Answer::Yes);
    auto plan = health::PlanRepair(store, {});
    if (!plan) {
        messages::Show(prompts, plan.error());
        return NotOpened;
    }
    for (const messages::Message& notice : plan->Result().found.notices) messages::Show(prompts, notice);
    const auto question = plan->Question();
    const health::RepairResult result = plan->Finish(question && messages::Ask(prompts, *question));
    if (result.why) messages::Show(prompts, *result.why);
    return result.outcome == health::RepairOutcome::Repaired ? Done : Refused;
}

void KillAtWriteStep(int killAt) {
    platform::SetWriteStepHook([killAt](int step) {
        if (step == killAt) testing::KillThisProcess();
        return true;
    });
}

int Extract(const std::vector<std::string>& args, int killAt) {
    KillAtWriteStep(killAt);
    StderrPrompts prompts;
    testing::ShownCatalogue catalogue(prompts);
    if (!catalogue.Open(args[0])) return NotOpened;
    return catalogue.ExtractFile(args[1], args[2]) ? Done : Refused;
}

int Compose(const std::vector<std::string>& args, int killAt) {
    KillAtWriteStep(killAt);
    composer::ComposerInputs inputs;
    inputs.newFilePath = args[0];
    inputs.newFileChosen = true;
    for (auto& slot : inputs.components) {
        slot.sourcePath = args[1];
        slot.valid = true;
    }
    StderrPrompts prompts(messages::Answer::Yes);
    return testing::Compose(inputs, prompts) ? Done : Refused;
}

int InsertLimited(const std::vector<std::string>& args) {
    if (!testing::CapFileSizes(std::stoull(args[3]))) return Usage;
    return Insert(args, 0);
}

int HoldLock(const std::vector<std::string>& args) {
    auto image = platform::File::Open(platform::PathFromUtf8(args[0]), platform::OpenMode::ReadWrite);
    if (!image || !image->TryLock(platform::File::Lock::Exclusive)) return NotOpened;
    return testing::SignalReadyAndWait(platform::PathFromUtf8(args[1]), LongestHold) ? Done : Usage;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "insert" && args.size() == 4) return Insert(args, std::stoi(args[3]));
    if (mode == "repair" && args.size() == 2) return Repair(args, std::stoi(args[1]));
    if (mode == "insert-limited" && args.size() == 4) return InsertLimited(args);
    if (mode == "extract" && args.size() == 4) return Extract(args, std::stoi(args[3]));
    if (mode == "compose" && args.size() == 3) return Compose(args, std::stoi(args[2]));
    if (mode == "hold-lock" && args.size() == 2) return HoldLock(args);
    return Usage;
}
