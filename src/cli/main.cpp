// quindle-cli: the command-line front end over the core library.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/exit_codes.h"
#include "cli/needs_command.h"
#include "cli/set_command.h"
#include "cli/show_command.h"
#include "cli/utf8_command_line.h"

int main(int argc, char** argv) {
    using namespace quindle::cli;
    Utf8CommandLine commandLine(argc, argv);
    CLI::App app{"Quindle: raise the limits of gta-vc.exe (command-line front end)", "quindle-cli"};
    app.set_version_flag("--version", std::string("quindle-cli ") + QUINDLE_VERSION);
    app.require_subcommand(1);

    std::string showPath;
    bool showJson = false;
    CLI::App* show = app.add_subcommand("show", "Print every value the main window would show; writes nothing");
    show->add_option("EXE", showPath, "the game executable")->required();
    show->add_flag("--json", showJson, "one JSON object on stdout");

    // The needs object hands the parser addresses of its own members, so it has to stay in place
    // from here through parse and Run.
    SetCommand set(app);
    NeedsCommand needs(app);

    // CLI11 reports --help and --version by throwing too, with exit code 0, so those end as kDone.
    // Its other codes, whatever their number, become kBadUsage.
    try {
        app.parse(commandLine.argc(), commandLine.argv());
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kDone : kBadUsage;
    }

    // At most one of these tests holds: require_subcommand(1) makes the parse fail when none or
    // two are named.
    if (show->parsed()) return RunShow(showPath, showJson, std::cout, std::cerr);
    if (set.Parsed()) return set.Run(std::cout, std::cerr);
    if (needs.Parsed()) return needs.Run(std::cout, std::cerr);
    return kBadUsage;
}
