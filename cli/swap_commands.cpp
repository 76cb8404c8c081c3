// kitloom-cli games, teams, check-image, check-tex, swap, make-sample-image: the road of
// one swap from the command line, with the same checks, questions and messages as the
// main window.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "games/file_check.h"
#include "games/team_table.h"
#include "messages/error.h"
#include "cli/answer_options.h"
#include "cli/commands.h"
#include "cli/cli_prompts.h"
#include "platform/console.h"
#include "sample/sample_image.h"
#include "swap/swap_command.h"

namespace kitloom::cli {
namespace {

using games::GameId;

// Case folding is used for both the wanted text and each name, so "ABC" and "abc" compare equal.
// The unsigned char cast keeps std::tolower defined for bytes above 127.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Levenshtein distance in a single row of b.size() + 1 counts; diagonal carries the previous row's
// value at j - 1 across the overwrite. "tem" against "team" gives 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Signs are not digits, so "-1" or "+2" is treated as a name, and empty text is never a number.
bool IsNumber(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// An index into `names`, or a name in any case. A number outside the list is a usage error
// that gives the valid range; any other text one that offers the closest names.
std::size_t Resolve(const std::string& text, std::span<const std::string_view> names, const char* what) {
    if (IsNumber(text)) {
        const std::size_t digits = text.find_first_not_of('0');
        // digits is the first non-zero position. At most nine significant digits keep std::stoul
        // from throwing out_of_range, so "03" in a list of five names gives 3, while "99999999999"
        // reaches the range error instead.
        if (digits != std::string::npos && text.size() - digits <= 9 && std::stoul(text) < names.size()) return std::stoul(text);
        // All zeros, such as "000", name index 0 whenever the list has an entry.
        if (digits == std::string::npos && !names.empty()) return 0;
        throw UsageError(std::string("no ") + what + " " + text + ": " + what + "s are numbered 0 to " +
                         std::to_string(names.size() - 1));
    }
    // Exact match ignoring case; the first equal name wins.
    const std::string wanted = Lower(text);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (Lower(names[i]) == wanted) return i;
    }

    // With no exact match, every name is ranked by distance. stable_sort keeps lower indices first
    // among equal distances, so the three listed are the nearest and, on ties, the earliest.
    std::vector<std::pair<std::size_t, std::size_t>> ranked; // distance, index
    for (std::size_t i = 0; i < names.size(); ++i) ranked.emplace_back(EditDistance(wanted, Lower(names[i])), i);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string message = std::string("unknown ") + what + " \"" + text + "\"; closest:";
    for (std::size_t k = 0; k < std::min<std::size_t>(3, ranked.size()); ++k) {
        message += "\n  " + std::to_string(ranked[k].second) + "  " + std::string(names[ranked[k].second]);
    }
    throw UsageError(message);
}

GameId ResolveGame(const std::string& text) { return static_cast<GameId>(Resolve(text, games::GameNames, "game")); }

// Raw texts of the swap options; a non-empty custom path takes the place of the read team.
struct SwapOptions {
    std::string game, image, read, custom, overwrite;
    AnswerOptions answers;
};

// What the parser fills in; it lives as long as the callbacks that read it.
struct Arguments {
    std::string teamsGame;
    std::string checkGame, checkImagePath;
    // Each command that may ask questions has its own AnswerOptions, filled only by its own flags.
    AnswerOptions checkImageAnswers;
    std::string checkTexPath;
    AnswerOptions checkTexAnswers;
    SwapOptions swap;
    std::string sampleGame, sampleOut;
    AnswerOptions sampleAnswers;
};

// Names are resolved before any file is touched. A wrong game or team therefore ends as a
// UsageError, which main turns into exit status 2, before any check or question. Every later
// refusal returns 1.
int RunSwap(const SwapOptions& options) {
    const GameId game = ResolveGame(options.game);
    const auto table = games::TeamTableOf(game);
    const bool custom = !options.custom.empty();
    // With --custom the read team is left at 0 and never used, since the source below is the
    // custom file.
    const std::size_t readTeam = custom ? 0 : Resolve(options.read, table, "team");
    const std::size_t overwriteTeam = Resolve(options.overwrite, table, "team");

    cli::CliPrompts prompts = PromptsFor(options.answers);
    // The image is taken into use as the window would take it: checked for this game first.
    std::uint64_t expectedImageSize = *games::ExpectedImageSize(game);
    // The check may ask questions through prompts; anything short of Accepted stops the swap with
    // status 1.
    if (games::CheckImageFile(options.image, expectedImageSize, prompts) != games::CheckResult::Accepted)
        return 1;
    // The custom TEX file is checked only after the image has been accepted.
    if (custom && games::CheckCustomTexFile(options.custom, prompts) != games::CheckResult::Accepted) return 1;

    const games::TeamList teams = games::TeamsOf(game);
    swap::Swap chosen;
    chosen.game = game;
    chosen.imagePath = options.image;
    // Indices resolved against the name table pick the TeamList entries at the same positions.
    chosen.source = custom ? swap::ShirtSource(swap::CustomFile{options.custom}) : swap::ShirtSource(teams[readTeam]);
    chosen.target = teams[overwriteTeam];
    chosen.workFolder = swap::DefaultWorkFolder();

    // The summary is built before anything is written; if it cannot be built, the error is shown
    // and nothing changes.
    const auto summary = swap::SwapSummary(chosen);
    if (!summary) {
        messages::Show(prompts, summary.error());
        return 1;
    }
    // A declined confirmation returns 1 without a further message.
    if (!messages::Confirm(prompts, *summary)) return 1;
    const auto done = swap::RunSwap(chosen);
    if (!done) {
        messages::Show(prompts, done.error());
        return 1;
    }
    for (const messages::Message& message : *done) messages::Show(prompts, message);
    return 0;
}

} // namespace

void AddSwapCommands(CLI::App& app, CommandContext& context) {
    // The shared Arguments object is captured by every callback, so the fields the parser writes
    // into stay alive after this function returns.
    auto args = std::make_shared<Arguments>();
    auto* games = app.add_subcommand("games", "List the supported games");
    games->callback([&context] {
        for (std::size_t i = 0; i < games::GameNames.size(); ++i) {
            // %.*s prints each string_view by its length, since its text need not end in a null
            // character.
            platform::Print(stdout, "%zu\t%.*s\n", i, static_cast<int>(games::GameNames[i].size()),
                        games::GameNames[i].data());
        }
        context.exitCode = 0;
    });

    auto* teams = app.add_subcommand("teams", "List a game's teams: index, TEX file, name");
    teams->add_option("GAME", args->teamsGame, "Game index (0-4) or name")->required();
    teams->callback([&context, args] {
        // ResolveGame can throw inside the callback; main reports that as a usage error.
        const auto table = games::TeamTableOf(ResolveGame(args->teamsGame));
        for (std::size_t i = 0; i < table.size(); ++i) {
            platform::Print(stdout, "%zu\t%s\t%.*s\n", i, games::TexFileName(static_cast<unsigned>(i)).c_str(),
                        static_cast<int>(table[i].size()), table[i].data());
        }
        context.exitCode = 0;
    });

    auto* checkImage = app.add_subcommand("check-image", "Check a disc image as the window would accept it");
    checkImage->add_option("GAME", args->checkGame, "Game index (0-4) or name")->required();
    checkImage->add_option("IMAGE", args->checkImagePath, "Raw disc image")->required();
    AddAnswerOptions(checkImage, args->checkImageAnswers);
    checkImage->callback([&context, args] {
        const GameId game = ResolveGame(args->checkGame);
        std::uint64_t expected = *games::ExpectedImageSize(game);
        cli::CliPrompts prompts = PromptsFor(args->checkImageAnswers);
        const bool accepted =
            games::CheckImageFile(args->checkImagePath, expected, prompts) == games::CheckResult::Accepted;
        // Prints "accepted" or "not accepted" on stdout and sets exit status 0 or 1 to match.
        platform::Print(stdout, "%s\n", accepted ? "accepted" : "not accepted");
        context.exitCode = accepted ? 0 : 1;
    });

    auto* checkTex = app.add_subcommand("check-tex", "Check a custom TEX file as the window would accept it");
    checkTex->add_option("FILE", args->checkTexPath, "TEX file")->required();
    AddAnswerOptions(checkTex, args->checkTexAnswers);
    checkTex->callback([&context, args] {
        cli::CliPrompts prompts = PromptsFor(args->checkTexAnswers);
        const bool accepted =
            games::CheckCustomTexFile(args->checkTexPath, prompts) == games::CheckResult::Accepted;
        platform::Print(stdout, "%s\n", accepted ? "accepted" : "not accepted");
        context.exitCode = accepted ? 0 : 1;
    });

    auto* swapCommand = app.add_subcommand("swap", "Write one team's shirts (or a custom TEX file) over another's");
    swapCommand->add_option("--game", args->swap.game, "Game index (0-4) or name")->required();
    swapCommand->add_option("--image", args->swap.image, "Raw disc image to patch")->required();
    auto* read = swapCommand->add_option("--read", args->swap.read, "Team whose shirts are read (index or name)");
    auto* custom = swapCommand->add_option("--custom", args->swap.custom, "Custom TEX file to insert instead");
    // The parser refuses --read together with --custom; the case where neither is given is caught
    // in the callback below.
    read->excludes(custom);
    swapCommand->add_option("--overwrite", args->swap.overwrite, "Team whose shirts are overwritten")->required();
    AddAnswerOptions(swapCommand, args->swap.answers);
    swapCommand->callback([&context, args, read, custom] {
        if (read->count() == 0 && custom->count() == 0) throw UsageError("swap: give --read TEAM or --custom FILE");
        context.exitCode = RunSwap(args->swap);
    });

    auto* sample = app.add_subcommand("make-sample-image", "Write a synthetic disc image of a game to try things on");
    sample->add_option("--game", args->sampleGame, "Game index (0-4) or name")->required();
    sample->add_option("OUT", args->sampleOut, "Image file to write")->required();
    AddAnswerOptions(sample, args->sampleAnswers);
    sample->callback([&context, args] {
        cli::CliPrompts prompts = PromptsFor(args->sampleAnswers);
        // Exit status follows the boolean result of WriteSampleImage: 0 when it returns true, else
        // 1.
        context.exitCode = sample::WriteSampleImage(ResolveGame(args->sampleGame), args->sampleOut, prompts) ? 0 : 1;
    });
}

} // namespace kitloom::cli
