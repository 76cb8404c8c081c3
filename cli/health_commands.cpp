// kitloom-cli verify: every sector of an image checked, the bad ones told by the file they
// belong to. Exit status 0 when every sector is sound, 1 when one is not or the image
// cannot be verified.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "health/verify_report.h"
#include "platform/cli_prompts.h"
#include "platform/file.h"
#include "platform/string_table.h"

namespace kitloom::cli {
namespace {

using platform::LoadString;
using platform::StringId;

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
        const std::string text = platform::FormatString(StringId::HealthProgress, {bar, std::to_string(percent), speed});
        std::fprintf(stderr, "\r%s%s", text.c_str(), std::string(shownLength - std::min(shownLength, text.size()), ' ').c_str());
        std::fflush(stderr);
        shownLength = text.size();
    }
    void Clear() {
        if (shownLength == 0) return;
        std::fprintf(stderr, "\r%s\r", std::string(shownLength, ' ').c_str());
        std::fflush(stderr);
        shownLength = 0;
    }

private:
    static constexpr std::size_t BarWidth = 24;
    std::size_t shownLength = 0;
};

// Messages begin on a clean line, not after the progress.
class PromptsBelowProgress : public platform::Prompts {
public:
    explicit PromptsBelowProgress(ProgressLine& progress) : progress(progress) {}
    platform::Answer Show(std::string_view text, std::string_view caption, platform::Icon icon,
                          platform::Buttons buttons) override {
        progress.Clear();
        return messages.Show(text, caption, icon, buttons);
    }

private:
    ProgressLine& progress;
    platform::CliPrompts messages;
};

int Verify(const VerifyArguments& arguments) {
    ProgressLine progressLine;
    PromptsBelowProgress prompts(progressLine);
    health::ProgressCallback progress;
    if (platform::IsTerminal(stderr)) {
        progress = [&progressLine](const health::ScanProgress& now) {
            progressLine.Show(now);
            return true;
        };
    }
    const auto result = health::VerifyImage(arguments.image, prompts, progress);
    progressLine.Clear();
    if (!result) return 1;

    for (const std::string& line : health::SummaryLines(*result, arguments.image)) std::printf("%s\n", line.c_str());
    if (arguments.list && !result->scan.badRuns.empty()) {
        std::printf("%s\n", std::string(LoadString(StringId::HealthListHeading)).c_str());
        health::ForEachBadSectorLine(*result, [](const std::string& line) { std::printf("  %s\n", line.c_str()); });
    }
    std::printf("%s\n", health::VerdictLine(*result).c_str());
    return result->Sound() ? 0 : 1;
}

} // namespace

void AddHealthCommands(CLI::App& app, CommandContext& context) {
    auto arguments = std::make_shared<VerifyArguments>();
    auto* verify = app.add_subcommand("verify", std::string(LoadString(StringId::HealthVerifyHelp)));
    verify->add_option("IMAGE", arguments->image, std::string(LoadString(StringId::HealthImageHelp)))->required();
    verify->add_flag("--list", arguments->list, std::string(LoadString(StringId::HealthListHelp)));
    verify->callback([&context, arguments] { context.exitCode = Verify(*arguments); });
}

} // namespace kitloom::cli
