// The other process of the shirt sets' crash tests. Usage:
//   shirt_set_child apply IMAGE SET STEP
//       applies the set to the J-League image, killed just before step STEP by which the
//       change reaches the disk (journal pieces, flushes, image writes, the journal's removal)
//   shirt_set_child backup IMAGE SET BACKUP STEP
//       the same with a backup, killed just before the STEP-th step of writing the backup's files
// Exit status: 0 done, 1 refused or failed, 2 usage error, 3 no plan could be made.
#include <string>
#include <vector>

#include "disc/file_image_store.h"
#include "platform/file.h"
#include "shirt_sets/shirt_set_image.h"
#include "step_fault_store.h"
#include "support/child_process.h"

namespace {

using namespace kitloom;

constexpr games::GameId JLeague = 1;
constexpr int Done = 0, Failed = 1, Usage = 2, NoPlan = 3;

int Apply(const std::string& image, const std::string& set, const std::optional<std::string>& backup, int imageStep,
          int backupStep) {
    const auto plan = shirt_sets::PlanApply(JLeague, image, set);
    if (!plan) return NoPlan;
    int backupSteps = 0;
    platform::SetWriteStepHook([&](int) {
        if (++backupSteps == backupStep) testing::KillThisProcess();
        return true;
    });
    disc::FileImageStore files(image);
    testing::StepFaultStore dying(files, [imageStep](int step) {
        if (step == imageStep) testing::KillThisProcess();
        return true;
    });
    return shirt_sets::Apply(*plan, true, backup, &dying) ? Done : Failed;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "apply") return Apply(args[1], args[2], std::nullopt, std::stoi(args[3]), 0);
    if (args.size() == 5 && args[0] == "backup") return Apply(args[1], args[2], args[3], 0, std::stoi(args[4]));
    return Usage;
}
