/*
 * Checks how windowProcess picks a window's process id: the server's record if it is not 0, else
 * the window's own pid if its machine equals the local name "here", else 0.
 */
#include "platform/x11/WindowProcess.h"

#include <gtest/gtest.h>

using namespace tovrinel;

TEST(WindowProcess, TrustsTheServerThenALocalNetWmPid)
{
    struct Case {
        const char* what;
        std::optional<std::uint32_t> server, netWmPid;
        std::optional<std::string_view> machine;
        std::int32_t expected;
    };
    // An expected 0 means no known process. The last two rows mark the limit: 0x7fffffff still
    // fits the signed result, 0x80000000 does not and gives 0.
    const Case cases[] = {
        { "the server's record", 1200, std::nullopt, std::nullopt, 1200 },
        { "the server's record over a sandbox's pid", 1200, 2, "here", 1200 },
        { "a local pid when the server does not know", std::nullopt, 4321, "here", 4321 },
        { "a pid from another machine", std::nullopt, 4321, "elsewhere", 0 },
        { "a pid without a machine", std::nullopt, 4321, std::nullopt, 0 },
        { "neither", std::nullopt, std::nullopt, "here", 0 },
        { "a server record of 0", 0, 77, "here", 77 },
        { "a pid of 0", std::nullopt, 0, "here", 0 },
        { "a pid beyond the signed range", std::nullopt, 0x80000000u, "here", 0 },
        { "the largest pid", std::nullopt, 0x7fffffffu, "here", 0x7fffffff },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowProcess(c.server, c.netWmPid, c.machine, "here"), c.expected);
    }
}
