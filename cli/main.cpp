#include <cstdio>
#include <exception>

#include "cli/commands.h"
#include "platform/program_folder.h"
#include "platform/version.h"

int main(int argc, char** argv) {
    using namespace kitloom;
    platform::SetApplicationTitle("Kitloom");

    CLI::App app{"kitloom-cli: change the team shirts inside PlayStation football disc images"};
    app.set_version_flag("--version", "kitloom-cli " KITLOOM_VERSION);
    app.require_subcommand(1);

    cli::CommandContext context;
    cli::AddDiscCommands(app, context);
    cli::AddSwapCommands(app, context);
    cli::AddComposerCommands(app, context);
    cli::AddHealthCommands(app, context);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int code = app.exit(error);
        return code == 0 ? 0 : 2;
    } catch (const cli::UsageError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kitloom-cli: %s\n", error.what());
        return 1;
    }
    return context.exitCode;
}
