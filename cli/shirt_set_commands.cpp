// kitloom-cli export-shirts, apply-shirts: every team's shirts out of an image into a
// folder, and a folder's shirts back in one change, with the questions the window asks.
#include <memory>
#include <optional>
#include <string>

#include "cli/answer_options.h"
#include "cli/cli_prompts.h"
#include "cli/commands.h"
#include "cli/name_choice.h"
#include "games/file_check.h"
#include "messages/check_conclusion.h"
#include "messages/error.h"
#include "shirt_sets/shirt_set_image.h"

namespace kitloom::cli {
namespace {

using messages::Message;
using messages::StringId;

// Raw option texts for export-shirts; the game is resolved only when the command runs.
struct ExportOptions {
    std::string game, image, folder;
    AnswerOptions answers;
};

// As ExportOptions, plus backup: an empty backup means the overwritten shirts are kept nowhere.
struct ApplyOptions {
    std::string game, image, folder, backup;
    AnswerOptions answers;
};

// The image is taken into use as the window would take it: checked for this game first.
bool ImageAccepted(games::GameId game, const std::string& image, messages::Prompts& prompts) {
    // The size check uses the size expected for the game. Conclude turns the check, and any
    // questions it raises, into one CheckResult, and only Accepted lets the command go on.
    return messages::Conclude(prompts, games::CheckImageFile(image, *games::ExpectedImageSize(game))) ==
           games::CheckResult::Accepted;
}

void ShowAll(messages::Prompts& prompts, const std::vector<Message>& notices) {
    for (const Message& notice : notices) messages::Show(prompts, notice);
}

// Returns 1, so a refused question can end a command in one statement after saying it was
// declined.
int Declined(messages::Prompts& prompts) {
    messages::Show(prompts, Message(StringId::ShirtSetDeclined));
    return 1;
}

// The steps run in order: the game name, which can throw a UsageError before any prompt, then the
// image check, the plan, its notices, the question about replacing files in the folder, and only
// then the export. Any failure shows its message and returns 1.
int RunExport(const ExportOptions& options) {
    const games::GameId game = ResolveGame(options.game);
    CliPrompts prompts = PromptsFor(options.answers);
    if (!ImageAccepted(game, options.image, prompts)) return 1;
    auto plan = shirt_sets::PlanExport(game, options.image, options.folder);
    if (!plan) {
        messages::Show(prompts, plan.error());
        return 1;
    }
    ShowAll(prompts, plan->notices);
    // ReplaceQuestion yields a question only for some plans; without one the export goes ahead
    // unasked.
    if (const auto question = shirt_sets::ReplaceQuestion(options.folder, plan->replaced))
        if (!messages::Ask(prompts, *question)) return Declined(prompts);
    const auto done = shirt_sets::Export(*plan);
    if (!done) {
        messages::Show(prompts, done.error());
        return 1;
    }
    messages::Show(prompts, *done);
    return 0;
}

int RunApply(const ApplyOptions& options) {
    const games::GameId game = ResolveGame(options.game);
    CliPrompts prompts = PromptsFor(options.answers);
    if (!ImageAccepted(game, options.image, prompts)) return 1;
    auto plan = shirt_sets::PlanApply(game, options.image, options.folder);
    if (!plan) {
        messages::Show(prompts, plan.error());
        return 1;
    }
    ShowAll(prompts, plan->notices);
    // A refused header question is answered with the plan's own refusal message rather than the
    // plain declined one.
    if (const auto question = shirt_sets::HeaderQuestion(*plan)) {
        if (!messages::Ask(prompts, *question)) {
            messages::Show(prompts, shirt_sets::HeaderRefusal(*plan));
            return 1;
        }
    }
    std::optional<std::string> backup;
    // The summary and backup questions come only when some team would change. With nothing
    // changed, Apply still runs, with no backup.
    if (plan->ChangedCount() > 0) {
        if (!messages::Ask(prompts, shirt_sets::Summary(*plan))) return Declined(prompts);
        if (!options.backup.empty()) {
            // Whether the backup folder would replace files is worked out first; failing to tell
            // ends the command with 1.
            const auto replaced = shirt_sets::BackupWouldReplace(*plan, options.backup);
            if (!replaced) {
                messages::Show(prompts, replaced.error());
                return 1;
            }
            if (const auto question = shirt_sets::ReplaceQuestion(options.backup, *replaced))
                if (!messages::Ask(prompts, *question)) return Declined(prompts);
            // The backup path is passed on only after every question about it has been answered
            // yes.
            backup = options.backup;
        }
    }
    const auto done = shirt_sets::Apply(*plan, true, backup);
    if (!done) {
        messages::Show(prompts, done.error());
        return 1;
    }
    messages::Show(prompts, *done);
    return 0;
}

// Options of both commands in one object, shared by their callbacks so it outlives
// AddShirtSetCommands.
struct Arguments {
    ExportOptions exportShirts;
    ApplyOptions applyShirts;
};

} // namespace

void AddShirtSetCommands(CLI::App& app, CommandContext& context) {
    auto args = std::make_shared<Arguments>();

    auto* exportShirts =
        app.add_subcommand("export-shirts", "Write every team's TEX file of an image, and teams.txt, into a folder");
    exportShirts->add_option("--game", args->exportShirts.game, "Game index (0-4) or name")->required();
    exportShirts->add_option("--image", args->exportShirts.image, "Raw disc image to read")->required();
    exportShirts->add_option("--to", args->exportShirts.folder, "Folder of the set (made when missing)")->required();
    AddAnswerOptions(exportShirts, args->exportShirts.answers);
    exportShirts->callback([&context, args] { context.exitCode = RunExport(args->exportShirts); });

    auto* applyShirts = app.add_subcommand(
        "apply-shirts", "Write the TEX files of a folder into an image in one change: every team or none");
    applyShirts->add_option("--game", args->applyShirts.game, "Game index (0-4) or name")->required();
    applyShirts->add_option("--image", args->applyShirts.image, "Raw disc image to patch")->required();
    applyShirts->add_option("--from", args->applyShirts.folder, "Folder of TEX files named as on the disc")->required();
    // --backup is optional; when it is left out, it stays empty and no backup is made.
    applyShirts->add_option("--backup", args->applyShirts.backup,
                            "Folder to keep the shirts that are overwritten in, as a set that puts them back");
    AddAnswerOptions(applyShirts, args->applyShirts.answers);
    applyShirts->callback([&context, args] { context.exitCode = RunApply(args->applyShirts); });
}

} // namespace kitloom::cli
