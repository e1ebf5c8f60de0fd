// The command-line options of the real program: what each case exits with and what it
// writes where (standard output, standard error, the user's autostart folder).
#include "tests/support/Program.h"
#include "tests/platform/FixtureDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

using namespace tovrinel::test;
namespace fs = std::filesystem;

namespace {

// The tests start the program by this string and then expect it unchanged after Exec= and
// TryExec=, so the entry must hold the path in exactly this form.
const std::string island = TOVRINEL_BIN_DIR "/tovrinel";
const std::string entryName = std::string(TOVRINEL_APP_ID) + ".desktop";
// Built from entryName, so it has to stay below it: objects at namespace scope in one file are
// initialised in the order they are defined. The path is relative to the fixture, which lets it be
// compared directly with what filesIn returns.
const std::string entryPath = "config/autostart/" + entryName;

// Every file under the fixture, relative to it.
std::set<std::string> filesIn(const fs::path& root)
{
    std::set<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        // Directories are left out, so an empty folder does not show in the result. That is why
        // the cases that prepare config/autostart and then fail can expect an empty set.
        if (!item.is_directory())
            files.insert(fs::relative(item.path(), root).string());
    }
    return files;
}

std::string contents(const fs::path& file)
{
    // A file that cannot be opened gives an empty string, not an error, so a missing entry shows
    // up as a failed hasLine check.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool hasLine(const std::string& text, const std::string& line)
{
    // The added leading line break lets the first line match too, and both breaks force a
    // whole-line match: "Exec=/a" is not found inside "TryExec=/a\n". A last line without its line
    // break does not count.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// desktop-file-validate's verdict: its output, empty when it accepts the file.
std::string validation(const fs::path& entry)
{
    const auto checked = run({ "/usr/bin/desktop-file-validate", { entry.string() }, {} });
    // Warnings printed along with status 0 are returned as well, so an entry accepted with a
    // remark still fails a comparison with "". The "rejected: " prefix keeps the result non-empty
    // when the tool fails without printing anything.
    return checked.status == 0 ? checked.out + checked.err : "rejected: " + checked.out + checked.err;
}

const char* const anotherProgramsEntry = "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";

// One row of the table below. The rows fill it by position, so a new or moved member means
// changing them all.
struct Case {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    // Prepares the fixture (HOME is its home/, XDG_CONFIG_HOME its config/).
    std::function<void(const FixtureDirectory&)> before;
    int status;
    std::string out;     // exactly, or the start of it when outStarts is set
    bool outStarts;
    std::string err;     // a part of it; empty means nothing at all
    std::set<std::string> files; // what is under the fixture afterwards
};

// 0555 leaves reading and searching, so filesIn can still walk the folder, but forbids creating or
// removing entries in it. The superuser is not held by these bits, so the cases using this need an
// ordinary user.
void readOnly(const fs::path& folder) { fs::permissions(folder, fs::perms(0555)); }

// Its Exec path differs from the tested program's, so the later Exec check can pass only if the
// entry was rewritten.
const std::string outdated = "[Desktop Entry]\nType=Application\nName=Tovrinel\nExec=/old/tovrinel\n";

} // namespace

// The table's runs are reported under Table/Options, which keeps them apart from the plain tests
// of the suite Options further down.
class Options : public ::testing::TestWithParam<Case> {};

TEST_P(Options, ExitWithTheirStatusAndWriteWhereTheySay)
{
    const Case& c = GetParam();
    FixtureDirectory fixture;
    // Only home is made here. The config folder is left to the case, so that
    // AutostartOnMakesTheFolders starts without it.
    fixture.folder("home");
    if (c.before)
        c.before(fixture);

    const auto ended = run({ island, c.arguments,
        { { "HOME", (fixture.path() / "home").string() }, { "XDG_CONFIG_HOME", (fixture.path() / "config").string() } },
        true });

    // The checks are EXPECT, not ASSERT: an ASSERT would return at the first failure and skip the
    // loop at the end that makes the folders writable again.
    EXPECT_EQ(ended.status, c.status);
    // substr stops at the end of the output, so output shorter than the expected start compares
    // unequal.
    if (c.outStarts)
        EXPECT_EQ(ended.out.substr(0, c.out.size()), c.out) << ended.out;
    else
        EXPECT_EQ(ended.out, c.out);
    if (c.err.empty())
        EXPECT_EQ(ended.err, "");
    else
        EXPECT_NE(ended.err.find(c.err), std::string::npos) << ended.err;
    EXPECT_EQ(filesIn(fixture.path()), c.files);

    // The status matters here: AutostartOffInAReadOnlyFolder also expects the entry to be there,
    // but with status 1 and its old text, which would fail the Exec check.
    if (c.files.contains(entryPath) && c.status == 0) {
        const fs::path entry = fixture.path() / entryPath;
        EXPECT_EQ(validation(entry), "");
        EXPECT_TRUE(hasLine(contents(entry), "Exec=" + island)) << contents(entry);
        EXPECT_TRUE(hasLine(contents(entry), "TryExec=" + island)) << contents(entry);
    }
    // Let the fixture go even where the case made a folder read-only.
    for (const auto& item : fs::recursive_directory_iterator(fixture.path())) {
        // Write permission on the folders is enough, since removing a file depends on its folder's
        // mode and not on its own.
        if (item.is_directory())
            fs::permissions(item.path(), fs::perms::owner_all, fs::perm_options::add);
    }
}

// The first line of the help. The Help case compares it as a prefix of standard output, while
// usage errors look for it on standard error right after their message.
const std::string usageStart = "Usage: tovrinel [--autostart on|off | --help | --version]\n";

// Across the rows, status 0 means done, 1 that a file or folder could not be changed, and 2 that
// the command line was wrong. A null preparation step is skipped.
INSTANTIATE_TEST_SUITE_P(Table, Options,
    ::testing::Values(
        Case { "Help", { "--help" }, nullptr, 0, usageStart, true, "", {} },
        Case { "Version", { "--version" }, nullptr, 0, "tovrinel " TOVRINEL_VERSION "\n", false, "", {} },
        Case { "AutostartOnMakesTheFolders", { "--autostart", "on" }, nullptr, 0, "", false, "", { entryPath } },
        Case { "AutostartOnReplacesAnOldEntryAndKeepsOthers", { "--autostart=on" },
            [](const FixtureDirectory& f) {
                f.write(entryPath, outdated);
                f.write("config/autostart/other.desktop", anotherProgramsEntry);
            },
            0, "", false, "", { entryPath, "config/autostart/other.desktop" } },
        Case { "AutostartOffRemovesOnlyOurEntry", { "--autostart", "off" },
            [](const FixtureDirectory& f) {
                f.write(entryPath, outdated);
                f.write("config/autostart/other.desktop", anotherProgramsEntry);
            },
            0, "", false, "", { "config/autostart/other.desktop" } },
        Case { "AutostartOffWithoutAnEntry", { "--autostart", "off" }, nullptr, 0, "", false, "", {} },
        Case { "AutostartOnIntoAReadOnlyFolder", { "--autostart", "on" },
            [](const FixtureDirectory& f) { readOnly(f.folder("config/autostart")); },
            1, "", false, "tovrinel: cannot write ", {} },
        Case { "AutostartOnUnderAReadOnlyConfigFolder", { "--autostart", "on" },
            [](const FixtureDirectory& f) { readOnly(f.folder("config")); },
            1, "", false, "/config/autostart: Permission denied\n", {} },
        Case { "AutostartOffInAReadOnlyFolder", { "--autostart", "off" },
            [](const FixtureDirectory& f) {
                // The entry must be written before the folder loses its write permission. Removing
                // a file needs that permission too, so the entry is expected to survive.
                f.write(entryPath, outdated);
                readOnly(f.path() / "config/autostart");
            },
            1, "", false, "tovrinel: cannot remove ", { entryPath } },
        Case { "AutostartWithoutAValue", { "--autostart" }, nullptr, 2, "", false, "--autostart needs on or off\n" + usageStart, {} },
        Case { "AutostartWithAnotherValue", { "--autostart", "yes" }, nullptr, 2, "", false, "not 'yes'", {} },
        Case { "UnknownOption", { "--frobnicate" }, nullptr, 2, "", false,
            "tovrinel: unknown option '--frobnicate'\n" + usageStart, {} },
        Case { "AnArgument", { "extra" }, nullptr, 2, "", false, "unknown option 'extra'", {} },
        Case { "TooManyArguments", { "--version", "--help" }, nullptr, 2, "", false, "too many arguments", {} }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A failed write names the file and the reason, and leaves nothing half-written.
TEST(Options, AutostartFailureNamesTheFileAndTheReason)
{
    FixtureDirectory fixture;
    const fs::path folder = fixture.folder("config/autostart");
    readOnly(folder);
    const auto ended = run({ island, { "--autostart", "on" },
        { { "HOME", fixture.path().string() }, { "XDG_CONFIG_HOME", (fixture.path() / "config").string() } }, true });
    // Restored before the checks, so that the fixture can be removed whatever they find.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(ended.status, 1);
    // The whole of standard error is compared here, where the table looks only for a part of it.
    EXPECT_EQ(ended.err, "tovrinel: cannot write " + (folder / entryName).string() + ": Permission denied\n");
    EXPECT_TRUE(fs::is_empty(folder));
}

// The entry lands where the XDG rules put it when the variable is unset, empty or relative.
TEST(Options, AutostartFallsBackToDotConfigInTheHomeFolder)
{
    for (std::optional<std::string> configHome : { std::optional<std::string>(), std::optional<std::string>(""),
             std::optional<std::string>("relative/config") }) {
        // A new fixture for each value, so an entry written in an earlier round cannot satisfy
        // this one.
        FixtureDirectory fixture;
        const auto ended = run({ island, { "--autostart", "on" },
            { { "HOME", fixture.path().string() }, { "XDG_CONFIG_HOME", configHome } } });
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(filesIn(fixture.path()), std::set<std::string> { ".config/autostart/" + entryName })
            << "XDG_CONFIG_HOME=" << configHome.value_or("(unset)");
    }
}

// A program whose path needs the Exec key's quoting and escapes still gets an entry that
// desktops read back as that path.
TEST(Options, AutostartEntryQuotesAProgramPathWithReservedCharacters)
{
    FixtureDirectory fixture;
    // Space, dollar sign, double quote and percent sign each put a different demand on the Exec
    // line.
    const fs::path folder = fixture.folder("my $HOME \"apps\" 100%");
    const fs::path program = folder / "tovrinel";
    fs::copy_file(island, program);
    const auto ended = run({ program.string(), { "--autostart", "on" },
        { { "HOME", fixture.path().string() }, { "XDG_CONFIG_HOME", (fixture.path() / "config").string() } } });
    ASSERT_EQ(ended.status, 0) << ended.err;
    const fs::path entry = fixture.path() / entryPath;
    EXPECT_EQ(validation(entry), "");
    const std::string text = contents(entry);
    EXPECT_TRUE(hasLine(text, "Exec=\"" + folder.parent_path().string() + "/my \\\\$HOME \\\\\"apps\\\\\" 100%%/tovrinel\""))
        << text;
    // TryExec is a plain path without quoting or percent codes, so the same characters stand there
    // unchanged.
    EXPECT_TRUE(hasLine(text, "TryExec=" + program.string())) << text;
}

// A line break cannot be written in a desktop entry: no entry, and the reason.
TEST(Options, AutostartRefusesAProgramPathNoEntryCanHold)
{
    FixtureDirectory fixture;
    const fs::path program = fixture.folder("two\nlines") / "tovrinel";
    fs::copy_file(island, program);
    const auto ended = run({ program.string(), { "--autostart", "on" },
        { { "HOME", fixture.path().string() }, { "XDG_CONFIG_HOME", (fixture.path() / "config").string() } } });
    EXPECT_EQ(ended.status, 1);
    EXPECT_NE(ended.err.find("its path holds control characters"), std::string::npos) << ended.err;
    // Not even the config folder may appear, so the program has to check its path before it
    // creates anything.
    EXPECT_FALSE(fs::exists(fixture.path() / "config"));
}
