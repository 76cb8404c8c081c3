#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/console.h"
#include "platform/program_folder.h"
#include "platform/version.h"

int main(int argc, char** argv) {
    using namespace kitloom;
    platform::SetApplicationTitle("Kitloom");

    CLI::App app{"kitloom-cli: change the team shirts inside PlayStation football disc images"};
    app.set_version_flag("--version", "kitloom-cli " KITLOOM_VERSION);
    app.require_subcommand(1);
    // A disc key such as /BIN/TEX_05.BIN is an argument, never a Windows-style option;
    // set before the commands are added, which take it over.
    app.allow_windows_style_options(false);

    cli::CommandContext context;
    cli::AddDiscCommands(app, context);
    cli::AddSwapCommands(app, context);
    cli::AddComposerCommands(app, context);
    cli::AddHealthCommands(app, context);
    cli::AddShirtSetCommands(app, context);

    // Names on the command line reach the commands as UTF-8 text on every system.
    const std::vector<std::string> arguments = platform::ProgramArguments(argc, argv);
    // Double-clicked in Explorer, the program has a console of its own that would close
    // before a word of the usage error could be read: it explains itself and waits.
    if (arguments.size() == 1 && platform::OwnsFreshConsole()) {
        app.name("kitloom-cli");
        platform::WriteText(stdout, app.help());
        platform::WriteText(stdout, "\nkitloom-cli is a command-line program: run it from a command prompt.\n"
                                    "Press any key to close this window.\n");
        platform::WaitForKey();
        return 0;
    }
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments) pointers.push_back(argument.c_str());

    // CLI11 would only say that a subcommand is required: name the word it did not know.
    if (arguments.size() > 1 && !arguments[1].empty() && arguments[1].front() != '-' &&
        app.get_subcommands([&](CLI::App* command) { return command->check_name(arguments[1]); }).empty()) {
        platform::Print(stderr, "kitloom-cli: unknown command \"%s\"; kitloom-cli --help lists the commands\n", arguments[1].c_str());
        return 2;
    }
    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::ParseError& error) {
        // The parser's words (help, or a usage error naming an argument) take the same road
        // as every other text.
        std::ostringstream out, err;
        const int code = app.exit(error, out, err);
        platform::WriteText(stdout, out.str());
        platform::WriteText(stderr, err.str());
        return code == 0 ? 0 : 2;
    } catch (const cli::UsageError& error) {
        platform::Print(stderr, "kitloom-cli: %s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        platform::Print(stderr, "kitloom-cli: %s\n", error.what());
        return 1;
    }
    return context.exitCode;
}
