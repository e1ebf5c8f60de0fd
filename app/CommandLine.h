#pragma once

#include <string>

namespace tovrinel {

// What the command line asks of tovrinel. Without arguments it runs the island, as it
// always did; the options are the ones a Linux user expects of any program.
struct CommandLine {
    enum class Action {
        runIsland,
        showHelp,
        showVersion,
        autostartOn,
        autostartOff,
        usageError, // problem says what was wrong
    };

    Action action = Action::runIsland;
    std::string problem;

    static CommandLine parse(int argc, char** argv);
    static std::string usage();
};

} // namespace tovrinel
