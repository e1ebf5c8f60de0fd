#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace tovrinel {

// How many diagnostic lines each source may write: a faulty player or picture that fails on
// every refresh must not flood standard error. A source gets linesPerSecond lines in each
// second; what is held back is counted and told with its next line.
class DiagnosticBudget {
public:
    static constexpr std::size_t linesPerSecond = 5;
    // Sources are named by their outside peer (a player's name, a file): beyond this many
    // followed at once, the rest share one budget.
    static constexpr std::size_t maxSources = 64;

    struct Verdict {
        bool write = false;
        // Lines of this source held back since it last wrote one.
        std::size_t heldBack = 0;
    };
    Verdict admit(std::string_view source, std::chrono::steady_clock::time_point now);

private:
    struct Window {
        std::chrono::steady_clock::time_point start;
        std::size_t written = 0;
        std::size_t heldBack = 0;
    };
    Window& windowOf(std::string_view source, std::chrono::steady_clock::time_point now);

    std::map<std::string, Window, std::less<>> windows_;
};

} // namespace tovrinel
