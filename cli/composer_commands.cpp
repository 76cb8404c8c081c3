#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/answer_options.h"
#include "cli/commands.h"
#include "composer/composer.h"
#include "composer/tex_format.h"
#include "cli/cli_prompts.h"
#include "messages/check_conclusion.h"
#include "messages/error.h"
#include "platform/console.h"
#include "platform/file.h"

namespace kitloom::cli {

namespace {

using namespace kitloom::composer;

const char* SlotNamesHelp() {
    return "Slots (NAME: row, kind, default part):\n"
           "  p1-texture  Players Texture Shirt 1      texture P1  (P1, P2)\n"
           "  p1-palette  Players Palette Shirt 1      palette P1  (P1 P2 G1 G2 S1 S2 MF)\n"
           "  p2-texture  Players Texture Shirt 2      texture P2  (P1, P2)\n"
           "  p2-palette  Players Palette Shirt 2      palette P2\n"
           "  g1-palette  Goalkeepers Palette Shirt 1  palette G1\n"
           "  g2-palette  Goalkeepers Palette Shirt 2  palette G2\n"
           "  s1-palette  Captain Strip Palette 1      palette S1\n"
           "  s2-palette  Captain Strip Palette 2      palette S2\n"
           "  mf-texture  Mini Flags Texture           fixed, no part\n"
           "  mf-palette  Mini Flags Palette           palette MF\n"
           "  referee     Referee Texture Shirt        fixed, no part\n"
           "Part names: P players, G goalkeepers, S captain strip, MF mini flags; 1 and 2 the shirt.\n";
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::uint8_t> PartIndex(const std::string& name) {
    for (unsigned part = 0; part < PaletteParts.size(); ++part)
        if (Upper(name) == PartAbbreviation(part)) return static_cast<std::uint8_t>(part);
    return std::nullopt;
}

// NAME=FILE[:PART]; a two-character suffix after the last ':' is a part name, so
// drive letters and ordinary paths pass through as they are.
void ApplySlotOption(const std::string& option, ComposerInputs& inputs) {
    const std::size_t equals = option.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == option.size())
        throw UsageError("--slot " + option + ": expected NAME=FILE[:PART]");
    const std::string name = option.substr(0, equals);
    std::string file = option.substr(equals + 1);

    std::size_t slot = SlotCount;
    for (std::size_t i = 0; i < SlotCount; ++i)
        if (name == Slots[i].cliName) slot = i;
    if (slot == SlotCount) {
        std::string names;
        for (const auto& info : Slots) names += std::string(names.empty() ? "" : ", ") + info.cliName;
        throw UsageError("--slot: unknown slot \"" + name + "\"; slots are " + names);
    }

    std::optional<std::string> partName;
    const std::size_t colon = file.rfind(':');
    if (colon != std::string::npos && file.size() - colon == 3 && std::isalpha(static_cast<unsigned char>(file[colon + 1]))) {
        partName = file.substr(colon + 1);
        file.erase(colon);
    }
    if (file.empty()) throw UsageError("--slot " + option + ": no file given");
    ComponentSlot& target = inputs.components[slot];
    target.sourcePath = file;
    if (!partName) return;

    const SlotInfo& info = Slots[slot];
    if (info.kind == SlotKind::Fixed)
        throw UsageError("--slot " + name + ": this slot always takes the same block; it has no part");
    const auto part = PartIndex(*partName);
    if (!part || *part > info.highestPart)
        throw UsageError("--slot " + name + ": part \"" + *partName + "\" is not one of " +
                         (info.kind == SlotKind::Texture ? "P1, P2" : "P1, P2, G1, G2, S1, S2, MF"));
    target.part = *part;
    target.partName = PartAbbreviation(*part);
}

// The Make File command's steps with the user's answers between them, as the window runs
// them: true when the file was made.
bool Compose(const ComposerInputs& inputs, messages::Prompts& prompts) {
    if (const auto usable = CheckComposeInputs(inputs); !usable) {
        messages::Show(prompts, usable.error());
        return false;
    }
    if (!messages::Ask(prompts, ComposeQuestion(inputs))) return false;
    if (const auto replace = ReplaceQuestion(inputs.newFilePath); replace && !messages::Ask(prompts, *replace))
        return false;
    const auto made = MakeTexFile(inputs);
    if (!made) {
        messages::Show(prompts, made.error());
        return false;
    }
    messages::Show(prompts, *made);
    return true;
}

int TexInfo(const std::string& path) {
    auto file = platform::File::Open(platform::PathFromUtf8(path), platform::OpenMode::Read);
    if (!file) {
        platform::Print(stderr, "kitloom-cli: cannot open %s\n", path.c_str());
        return 1;
    }
    TexHeader header;
    const auto got = file->ReadUpTo(0, header.bytes);
    const auto size = file->Size();
    if (!got || !size) {
        platform::Print(stderr, "kitloom-cli: cannot read %s\n", path.c_str());
        return 1;
    }
    const ByteSpan bytes = ByteSpan(header.bytes).first(*got);
    platform::Print(stdout, "%s: %llu bytes\n", path.c_str(), static_cast<unsigned long long>(*size));
    const bool headerKept = CheckTexHeader(bytes);
    platform::Print(stdout, "header rule: %s\n", headerKept ? "kept" : "broken");
    if (!headerKept) {
        // Without the rule the pointers are not a TEX file's: a table of them would mislead.
        std::fflush(stdout);
        platform::Print(stderr, "kitloom-cli: %s breaks the TEX header rule, so it is no TEX file; it has no blocks to show.\n",
                     path.c_str());
        return 1;
    }
    platform::Print(stdout, "pointers (TEX offsets):");
    for (unsigned n = 0; n < Tex::PointerCount; ++n) platform::Print(stdout, " %u=%u", n, PointerValue(bytes, n));
    platform::Print(stdout, "\n%-3s %-44s %7s %7s %7s  (file offsets)\n", "#", "block", "start", "end", "length");
    for (const TexBlock& block : TexBlocks) {
        const TexRange range = BlockRange(bytes, block.fromPointer, block.toPointer);
        const std::size_t start = range.FileStart(), end = std::size_t{range.end} + Tex::TexOffsetBase;
        if (range.Valid()) {
            platform::Print(stdout, "%-3d %-44s %7zu %7zu %7zu\n", block.number, block.name, start, end, range.Length());
        } else {
            platform::Print(stdout, "%-3d %-44s %7zu %7zu %7s\n", block.number, block.name, start, end, "ends before start");
        }
    }
    return 0;
}

} // namespace

void AddComposerCommands(CLI::App& app, CommandContext& context) {
    auto* info = app.add_subcommand("tex-info", "Show a TEX file's header rule, its twelve pointers and eleven blocks");
    auto texPath = std::make_shared<std::string>();
    info->add_option("FILE", *texPath, "TEX file")->required();
    info->callback([&context, texPath] { context.exitCode = TexInfo(*texPath); });

    auto* compose = app.add_subcommand(
        "compose", "Make a new TEX file from blocks of other TEX files (the Make New Shirt command)");
    compose->footer(SlotNamesHelp());
    struct Options {
        std::string out;
        std::string from;
        std::vector<std::string> slots;
        AnswerOptions answers;
    };
    auto options = std::make_shared<Options>();
    compose->add_option("--out", options->out, "The TEX file to make (replaced whole when it exists)")->required();
    compose->add_option("--from", options->from, "TEX file every slot takes its default part from")->required();
    compose->add_option("--slot", options->slots,
                        "NAME=FILE[:PART]: take this slot from FILE, optionally with another part")
        ->allow_extra_args(false);
    AddAnswerOptions(compose, options->answers);

    compose->callback([&context, options] {
        ComposerInputs inputs;
        inputs.newFilePath = options->out;
        inputs.newFileChosen = true;
        for (auto& slot : inputs.components) slot.sourcePath = options->from;
        for (const auto& option : options->slots) ApplySlotOption(option, inputs);

        cli::CliPrompts prompts = PromptsFor(options->answers);

        // Each source is checked once, as the window checks the file chosen for a row.
        std::map<std::string, bool> verdicts;
        for (auto& slot : inputs.components) {
            auto found = verdicts.find(slot.sourcePath);
            if (found == verdicts.end()) {
                const bool accepted =
                    messages::Conclude(prompts, CheckTexFile(slot.sourcePath)) == messages::CheckResult::Accepted;
                found = verdicts.emplace(slot.sourcePath, accepted).first;
            }
            slot.valid = found->second;
        }
        context.exitCode = Compose(inputs, prompts) ? 0 : 1;
    });
}

} // namespace kitloom::cli
