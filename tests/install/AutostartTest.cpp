// The autostart entry as a session meets it: openbox's launcher of autostart entries, the one
// openbox-session runs at login, starts the island from it, and skips it once the program
// file is gone.
#include "tests/platform/FixtureDirectory.h"
#include "tests/support/Program.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

using namespace tovrinel::test;
namespace fs = std::filesystem;

namespace {

// The session's autostart launcher with only the fixture's entries: no system-wide ones.
Invocation loggingIn(const FixtureDirectory& fixture)
{
    return { TOVRINEL_XDG_AUTOSTART, { "OPENBOX" },
        { { "XDG_CONFIG_HOME", (fixture.path() / "config").string() },
            { "XDG_CONFIG_DIRS", (fixture.path() / "system").string() } } };
}

// The process id of the island running on the harness's display, as a second one reports it.
std::optional<pid_t> runningIsland(const fs::path& program)
{
    const auto second = run({ program.string(), {}, {} });
    const auto at = second.err.find("(process ");
    if (second.status != 0 || at == std::string::npos)
        return std::nullopt;
    return pid_t(std::stol(second.err.substr(at + 9)));
}

} // namespace

TEST(Autostart, TheSessionStartsTheIslandFromTheEntryUntilTheProgramIsGone)
{
    FixtureDirectory fixture;
    const fs::path program = fixture.folder("bin") / "tovrinel";
    fs::copy_file(TOVRINEL_BIN_DIR "/tovrinel", program);
    const auto on = run({ program.string(), { "--autostart", "on" },
        { { "XDG_CONFIG_HOME", (fixture.path() / "config").string() } } });
    ASSERT_EQ(on.status, 0) << on.err;

    {
        // The island inherits the launcher's standard output.
        Program session(loggingIn(fixture));
        EXPECT_EQ(session.nextLine(), "[Tovrinel] centered panel=(530.0, 748.0, 380.0, 152.0) screenMidX=720.0");
        const auto island = runningIsland(program);
        ASSERT_TRUE(island);
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(*island) + "/exe"), program);
        ::kill(*island, SIGKILL);
        EXPECT_EQ(session.finish().status, 0);
    }

    // Removed program, as after removing the package: the entry is left but starts nothing.
    fs::remove(program);
    // Not even tried: a try would leave the shell's "not found" on the launcher's error output.
    const auto later = run(loggingIn(fixture));
    EXPECT_EQ(later.status, 0);
    EXPECT_EQ(later.out, "");
    EXPECT_EQ(later.err, "");
}
