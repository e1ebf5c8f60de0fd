#pragma once

#include <optional>
#include <string>

namespace tovrinel::bench {

// A program beside this benchmark's own binary.
std::string besideBenchmark(const char* name);

// Starts the program (with one argument, or none), waits for its first line on standard
// output, lets it run that much longer, then ends it. Gives its CPU seconds over its whole
// life, or nothing when it never wrote a line.
std::optional<double> runUntilFirstLine(const std::string& program, const char* argument = nullptr, double thenSeconds = 0);

} // namespace tovrinel::bench
