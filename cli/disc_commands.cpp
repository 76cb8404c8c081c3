// kitloom-cli ls, extract, insert: the disc image file system from the command line.
// Keys may be typed with '/' as separator; otherwise they are matched exactly.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "disc/disc_catalogue.h"
#include "platform/cli_prompts.h"

namespace kitloom::cli {
namespace {

struct DiscArguments {
    std::string image;
    std::string key;
    std::string file;
};

void PrintEntries(const disc::DiscCatalogue& catalogue) {
    for (const disc::DiscFileEntry* entry : catalogue.Entries()) {
        std::string shown;
        // Self and parent records carry the bytes 0x00 and 0x01; show them readably.
        for (const char c : entry->path) {
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
                shown += escaped;
            } else {
                shown += c;
            }
        }
        std::printf("%s\t%u\t%u\n", shown.c_str(), entry->record.extentLocationLE, entry->record.dataLengthLE);
    }
}

// A damaged directory tree: the listing stands, but the user is told where it stops.
bool ReportProblems(platform::Prompts& prompts, const disc::DiscCatalogue& catalogue) {
    if (catalogue.Problems().empty()) return false;
    std::string text = "The directory tree of " + catalogue.ImagePath() + " is damaged; the listing is incomplete:";
    for (const std::string& problem : catalogue.Problems()) text += "\n- " + problem;
    prompts.Message(text);
    return true;
}

// Opens the image and looks the typed key up; the key as the catalogue knows it, or
// nothing after the failure was reported.
std::optional<std::string> OpenAndFind(disc::DiscCatalogue& catalogue, const DiscArguments& arguments,
                                       platform::Prompts& prompts) {
    if (!catalogue.Open(arguments.image)) return std::nullopt;
    std::string key = disc::KeyFromTypedPath(arguments.key);
    if (catalogue.FindEntry(key) == nullptr) {
        ReportProblems(prompts, catalogue);
        prompts.Message("No file " + key + " in " + arguments.image);
        return std::nullopt;
    }
    return key;
}

} // namespace

void AddDiscCommands(CLI::App& app, CommandContext& context) {
    auto arguments = std::make_shared<DiscArguments>();

    auto* ls = app.add_subcommand("ls", "List every catalogued entry of an image in lookup order: key, first block, size");
    ls->add_option("IMAGE", arguments->image, "Raw disc image (2352-byte sectors)")->required();
    ls->callback([&context, arguments] {
        platform::CliPrompts prompts;
        disc::DiscCatalogue catalogue(prompts);
        if (!catalogue.Open(arguments->image)) {
            context.exitCode = 1;
            return;
        }
        PrintEntries(catalogue);
        context.exitCode = ReportProblems(prompts, catalogue) ? 1 : 0;
    });

    auto* extract = app.add_subcommand("extract", "Copy one file out of an image");
    extract->add_option("IMAGE", arguments->image, "Raw disc image (2352-byte sectors)")->required();
    extract->add_option("KEY", arguments->key, "Disc path, such as /BIN/TEX_05.BIN")->required();
    extract->add_option("OUT", arguments->file, "File to write")->required();
    extract->callback([&context, arguments] {
        platform::CliPrompts prompts;
        disc::DiscCatalogue catalogue(prompts);
        const auto key = OpenAndFind(catalogue, *arguments, prompts);
        context.exitCode = key && catalogue.ExtractFile(*key, arguments->file) ? 0 : 1;
    });

    auto* insert = app.add_subcommand("insert", "Write a file over one file of an image, in place");
    insert->add_option("IMAGE", arguments->image, "Raw disc image (2352-byte sectors)")->required();
    insert->add_option("KEY", arguments->key, "Disc path, such as /BIN/TEX_05.BIN")->required();
    insert->add_option("SOURCE", arguments->file, "File whose bytes are written")->required();
    insert->callback([&context, arguments] {
        platform::CliPrompts prompts;
        disc::DiscCatalogue catalogue(prompts);
        const auto key = OpenAndFind(catalogue, *arguments, prompts);
        context.exitCode = key && catalogue.InsertFile(*key, arguments->file) ? 0 : 1;
    });
}

} // namespace kitloom::cli
