// kitloom-cli ls, extract, insert: the disc image file system from the command line.
// Keys may be typed with '/' as separator; otherwise they are matched exactly, except that
// extract takes the one key that differs only in letter case, and says so.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "cli/commands.h"
#include "disc/disc_catalogue.h"
#include "cli/cli_prompts.h"
#include "platform/console.h"
#include "messages/error.h"
#include "messages/string_table.h"

namespace kitloom::cli {
namespace {

struct DiscArguments {
    std::string image;
    std::string key;
    std::string file;
};

void PrintEntries(const disc::DiscCatalogue& catalogue) {
    for (const disc::DiscFileEntry* entry : catalogue.Entries()) {
        const std::string shown = disc::ReadableKey(entry->path);
        platform::Print(stdout, "%s\t%u\t%u\n", shown.c_str(), entry->record.extentLocationLE, entry->record.dataLengthLE);
    }
}

// A damaged directory tree: the listing stands, but the user is told where it stops.
bool ReportProblems(messages::Prompts& prompts, const disc::DiscCatalogue& catalogue) {
    if (catalogue.Problems().empty()) return false;
    std::string text = messages::FormatString(messages::StringId::DamagedTreeListing, {catalogue.ImagePath()});
    for (const std::string& problem : catalogue.Problems()) text += "\n- " + problem;
    prompts.Message(text);
    return true;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The one key of the catalogue that differs from `key` only in letter case; nothing when
// there is none, or more than one.
std::optional<std::string> OnlyKeyIgnoringCase(const disc::DiscCatalogue& catalogue, std::string_view key) {
    std::optional<std::string> found;
    for (const disc::DiscFileEntry* entry : catalogue.Entries()) {
        if (!SameIgnoringCase(entry->path, key) || entry->path == found) continue;
        if (found) return std::nullopt;
        found = entry->path;
    }
    return found;
}

// Whether a key that matches no entry exactly may stand for the one that differs only in
// case (a disc's names are upper case, a typed one often is not) or in the leading
// separator.
enum class KeyCase { Exact, AnyWhenOnlyOne };

// What the catalogue said on the way, then the operation's failure, if any: the order in
// which the user would have met them.
template <class T, class E>
bool Tell(messages::Prompts& prompts, disc::DiscCatalogue& catalogue, const messages::Result<T, E>& result) {
    for (const messages::Message& notice : catalogue.TakeNotices()) messages::Show(prompts, notice);
    if (result) return true;
    if constexpr (std::is_same_v<E, disc::ChangeError>) messages::Show(prompts, result.error().error);
    else messages::Show(prompts, result.error());
    return false;
}

// Opens the image and looks the typed key up; the key as the catalogue knows it, or
// nothing after the failure was reported.
std::optional<std::string> OpenAndFind(disc::DiscCatalogue& catalogue, const DiscArguments& arguments,
                                       messages::Prompts& prompts, KeyCase keyCase) {
    if (!Tell(prompts, catalogue, catalogue.Open(arguments.image))) return std::nullopt;
    std::string key = disc::KeyFromTypedPath(arguments.key);
    if (catalogue.FindEntry(key) != nullptr) return key;
    if (keyCase == KeyCase::AnyWhenOnlyOne) {
        // Typed without the leading separator, a key still starts at the root.
        const std::string rooted = key.empty() || key.front() != '\\' ? "\\" + key : key;
        if (auto other = OnlyKeyIgnoringCase(catalogue, rooted)) {
            prompts.Message(messages::FormatString(messages::StringId::DiscKeyOtherCase,
                                                   {disc::ReadableKey(key), arguments.image, disc::ReadableKey(*other)}));
            return other;
        }
    }
    ReportProblems(prompts, catalogue);
    prompts.Message(messages::FormatString(messages::StringId::NoSuchDiscFile, {key, arguments.image}));
    return std::nullopt;
}

constexpr const char* ImageHelp = "Raw disc image (2352-byte sectors)";

// extract and insert: one file of an image and one on the user's disk.
using FileOperation = bool (*)(messages::Prompts& prompts, disc::DiscCatalogue& catalogue, const std::string& key,
                               const std::string& path);

bool Extract(messages::Prompts& prompts, disc::DiscCatalogue& catalogue, const std::string& key, const std::string& path) {
    return Tell(prompts, catalogue, catalogue.ExtractFile(key, path));
}

bool Insert(messages::Prompts& prompts, disc::DiscCatalogue& catalogue, const std::string& key, const std::string& path) {
    return Tell(prompts, catalogue, catalogue.InsertFile(key, path));
}

void AddFileCommand(CLI::App& app, CommandContext& context, const char* name, const char* description,
                    const char* fileName, const char* fileHelp, FileOperation operation, KeyCase keyCase) {
    auto arguments = std::make_shared<DiscArguments>();
    auto* command = app.add_subcommand(name, description);
    command->add_option("IMAGE", arguments->image, ImageHelp)->required();
    command->add_option("KEY", arguments->key, "Disc path, such as /BIN/TEX_05.BIN")->required();
    command->add_option(fileName, arguments->file, fileHelp)->required();
    command->callback([&context, arguments, operation, keyCase] {
        cli::CliPrompts prompts;
        disc::DiscCatalogue catalogue;
        const auto key = OpenAndFind(catalogue, *arguments, prompts, keyCase);
        context.exitCode = key && operation(prompts, catalogue, *key, arguments->file) ? 0 : 1;
    });
}

} // namespace

void AddDiscCommands(CLI::App& app, CommandContext& context) {
    auto arguments = std::make_shared<DiscArguments>();
    auto* ls = app.add_subcommand("ls", "List every catalogued entry of an image in lookup order: key, first block, size");
    ls->add_option("IMAGE", arguments->image, ImageHelp)->required();
    ls->callback([&context, arguments] {
        cli::CliPrompts prompts;
        disc::DiscCatalogue catalogue;
        if (!Tell(prompts, catalogue, catalogue.Open(arguments->image))) {
            context.exitCode = 1;
            return;
        }
        PrintEntries(catalogue);
        context.exitCode = ReportProblems(prompts, catalogue) ? 1 : 0;
    });

    AddFileCommand(app, context, "extract", "Copy one file out of an image", "OUT", "File to write",
                   &Extract, KeyCase::AnyWhenOnlyOne);
    AddFileCommand(app, context, "insert", "Write a file over one file of an image, in place", "SOURCE",
                   "File whose bytes are written", &Insert, KeyCase::Exact);
}

} // namespace kitloom::cli
