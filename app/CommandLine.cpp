/*
 * Turns argv into one action for main to carry out, or into a usageError whose problem text main
 * prints above the usage. The first argument picks the option; what follows can only be its value
 * or a mistake.
 */
#include "app/CommandLine.h"

#include <string_view>

namespace tovrinel {

namespace {

CommandLine wrong(std::string problem)
{
    return { CommandLine::Action::usageError, std::move(problem) };
}

// The match is exact, so "ON" or an empty value ends as a usageError that quotes it.
CommandLine autostart(std::string_view value)
{
    if (value == "on")
        return { CommandLine::Action::autostartOn, {} };
    if (value == "off")
        return { CommandLine::Action::autostartOff, {} };
    return wrong("--autostart takes on or off, not '" + std::string(value) + "'");
}

} // namespace

CommandLine CommandLine::parse(int argc, char** argv)
{
    // argc may even be 0, so this stands before argv[1] is read; the default action is runIsland.
    if (argc <= 1)
        return {};
    const std::string_view option = argv[1];
    // Counts what follows the option: 0 for "--help" alone, 1 for "--autostart on".
    const int rest = argc - 2;
    auto alone = [&](Action action) { return rest == 0 ? CommandLine { action, {} } : wrong("too many arguments"); };
    if (option == "--help" || option == "-h")
        return alone(Action::showHelp);
    if (option == "--version")
        return alone(Action::showVersion);
    if (option == "--autostart") {
        if (rest == 0)
            return wrong("--autostart needs on or off");
        return rest == 1 ? autostart(argv[2]) : wrong("too many arguments");
    }
    constexpr std::string_view joined = "--autostart=";
    // "--autostart=off" leaves "off" for autostart(). The value is already in the option here, so
    // one more argument is too many.
    if (option.starts_with(joined))
        return rest == 0 ? autostart(option.substr(joined.size())) : wrong("too many arguments");
    return wrong("unknown option '" + std::string(option) + "'");
}

std::string CommandLine::usage()
{
    return "Usage: tovrinel [--autostart on|off | --help | --version]\n"
           "Shows the island at the top centre of the screen on the display in $DISPLAY,\n"
           "unless one already runs there.\n"
           "\n"
           "  --autostart on   start the island with your desktop session from now on\n"
           "  --autostart off  stop starting it with your session\n"
           "  --help           show this help and exit\n"
           "  --version        show the version and exit\n"
           "\n"
           "See tovrinel(1) for more.\n";
}

} // namespace tovrinel
