// kitloom-cli verify: every sector of an image checked, the bad ones told by the file they
// belong to. Exit status 0 when every sector is sound, 1 when one is not or the image
// cannot be verified.
// kitloom-cli repair: fresh EDC/ECC for the sectors whose codes alone are wrong, after
// asking. Exit status 0 when repaired or when there is nothing to repair, 1 when declined,
// refused or failed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/answer_options.h"
#include "cli/commands.h"
#include "health/repair_report.h"
#include "health/verify_report.h"
#include "cli/cli_prompts.h"
#include "messages/error.h"
#include "platform/console.h"
#include "platform/file.h"
#include "messages/string_table.h"

namespace kitloom::cli {
namespace {

using messages::LoadString;
using messages::StringId;

struct VerifyArguments {
    std::string image;
    bool list = false;
};

// One line on stderr, redrawn in place a few times a second; only on a terminal.
class ProgressLine {
public:
    void Show(const health::ScanProgress& progress) {
        const double seconds = std::chrono::duration<double>(progress.elapsed).count();
        const std::uint64_t percent = progress.bytesTotal == 0 ? 100 : progress.bytesDone * 100 / progress.bytesTotal;
        const double mebibytesPerSecond = seconds > 0 ? static_cast<double>(progress.bytesDone) / seconds / (1024 * 1024) : 0;
        char speed[32];
        std::snprintf(speed, sizeof speed, "%.0f", mebibytesPerSecond);
        std::string bar(BarWidth, ' ');
        std::fill_n(bar.begin(), percent * BarWidth / 100, '#');
        const std::string text = messages::FormatString(StringId::HealthProgress, {bar, std::to_string(percent), speed});
        platform::Print(stderr, "\r%s%s", text.c_str(),
                        std::string(shownLength - std::min(shownLength, text.size()), ' ').c_str());
        std::fflush(stderr);
        shownLength = text.size();
    }
    void Clear() {
        if (shownLength == 0) return;
        platform::Print(stderr, "\r%s\r", std::string(shownLength, ' ').c_str());
        std::fflush(stderr);
        shownLength = 0;
    }

private:
    static constexpr std::size_t BarWidth = 24;
    std::size_t shownLength = 0;
};

// The progress line's callback; none when stderr is no terminal.
health::ProgressCallback ProgressOn(ProgressLine& progressLine) {
    if (!platform::IsTerminal(stderr)) return {};
    return [&progressLine](const health::ScanProgress& now) {
        progressLine.Show(now);
        return true;
    };
}

int Verify(const VerifyArguments& arguments) {
    cli::CliPrompts prompts;
    auto opened = health::OpenToVerify(arguments.image);
    if (!opened) {
        messages::Show(prompts, opened.error());
        return 1;
    }
    for (const messages::Message& notice : opened->notices) messages::Show(prompts, notice);
    ProgressLine progressLine;
    const health::VerifyResult result = health::VerifyOpened(arguments.image, *opened->image, ProgressOn(progressLine));
    progressLine.Clear();
    if (const auto end = health::ScanEndMessage(result.scan, arguments.image)) messages::Show(prompts, *end);

    for (const std::string& line : health::SummaryLines(result, arguments.image))
        platform::Print(stdout, "%s\n", line.c_str());
    if (arguments.list && !result.scan.badRuns.empty()) {
        platform::Print(stdout, "%s\n", std::string(LoadString(StringId::HealthListHeading)).c_str());
        health::ForEachBadSectorLine(result,
                                     [](const std::string& line) { platform::Print(stdout, "  %s\n", line.c_str()); });
    }
    platform::Print(stdout, "%s\n", health::VerdictLine(result).c_str());
    return result.Sound() ? 0 : 1;
}

struct RepairArguments {
    std::string image;
    AnswerOptions answers;
};

int Repair(const RepairArguments& arguments) {
    cli::CliPrompts prompts = PromptsFor(arguments.answers);
    auto plan = health::OpenToRepair(arguments.image);
    if (!plan) {
        messages::Show(prompts, plan.error());
        return 1;
    }
    for (const messages::Message& notice : plan->Notices()) messages::Show(prompts, notice);
    ProgressLine progressLine;
    const auto scanned = plan->Scan(ProgressOn(progressLine));
    progressLine.Clear();
    if (!scanned) {
        messages::Show(prompts, scanned.error());
        return 1;
    }
    // Asked with the image still locked: what the user says yes to is what gets written.
    const auto question = plan->Question();
    const health::RepairResult result = plan->Finish(question && messages::Ask(prompts, *question));
    if (result.why) messages::Show(prompts, *result.why);
    for (const std::string& line : health::RepairSummaryLines(result, arguments.image))
        platform::Print(stdout, "%s\n", line.c_str());
    return health::RepairSucceeded(result.outcome) ? 0 : 1;
}

} // namespace

void AddHealthCommands(CLI::App& app, CommandContext& context) {
    auto arguments = std::make_shared<VerifyArguments>();
    auto* verify = app.add_subcommand("verify", std::string(LoadString(StringId::HealthVerifyHelp)));
    verify->add_option("IMAGE", arguments->image, std::string(LoadString(StringId::HealthImageHelp)))->required();
    verify->add_flag("--list", arguments->list, std::string(LoadString(StringId::HealthListHelp)));
    verify->callback([&context, arguments] { context.exitCode = Verify(*arguments); });

    auto repairArguments = std::make_shared<RepairArguments>();
    auto* repair = app.add_subcommand("repair", std::string(LoadString(StringId::RepairHelp)));
    repair->add_option("IMAGE", repairArguments->image, std::string(LoadString(StringId::HealthImageHelp)))->required();
    AddAnswerOptions(repair, repairArguments->answers);
    repair->callback([&context, repairArguments] { context.exitCode = Repair(*repairArguments); });
}

} // namespace kitloom::cli
