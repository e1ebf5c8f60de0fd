// tovrinel-status as a user runs it, against a real player and real windows.
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/X11Peers.h"
#include "tests/support/Program.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace tovrinel::test;

namespace {

const std::string statusTool = TOVRINEL_BIN_DIR "/tovrinel-status";

// Runs the tool with the test process's own environment and returns its parsed report. The checks
// are EXPECTs because gtest's fatal ones need a function returning void, so after a failure the
// caller still gets an object, an empty one if the output did not parse.
QJsonObject runStatus()
{
    QProcess status;
    status.start(QString::fromStdString(statusTool), {});
    EXPECT_TRUE(status.waitForFinished(20000));
    EXPECT_EQ(status.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(status.exitCode(), 0);
    // Nothing may be written to standard error, so a test that takes the display away cannot use
    // this helper: the tool then prints a notice there.
    EXPECT_EQ(status.readAllStandardError().toStdString(), "");
    const auto out = status.readAllStandardOutput();
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    return document.object();
}

// MemTotal − MemAvailable over MemTotal, as free counts it.
double usedMemoryPercent()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    double total = 0, available = 0;
    while (std::getline(meminfo, line)) {
        // A line reads as a name with its colon, a number and a unit; the unit is left unread.
        std::istringstream fields(line);
        std::string name;
        double kb = 0;
        fields >> name >> kb;
        if (name == "MemTotal:")
            total = kb;
        else if (name == "MemAvailable:")
            available = kb;
    }
    // For a total of 16000000 kB with 12000000 available this gives 25.
    return (total - available) * 100 / total;
}

} // namespace

TEST(StatusTool, PrintsWhatTheIslandWouldShow)
{
    FixtureDirectory dir;
    makePicture(dir.path() / "album" / "cover.jpg", 300, 300);
    // The bar, the quotes and the non-ASCII letter must come through player, tool and JSON
    // unchanged, which a missing escape or a wrong encoding would break.
    const auto mpv = startMpv({ makeTrack(dir.path() / "album" / "song.ogg", QStringLiteral("Left | Right \"quoted\""), QStringLiteral("Bänd")) });
    ASSERT_FALSE(mpv->busName().isEmpty());

    TestDisplay display;
    QProcess first, second;
    // The classes sort the other way round from the launch order, so a list sorted by class alone
    // would put the second window first. Only its being active puts the first one ahead.
    first.start(QStringLiteral("xterm"), { "-name", "statusfirst", "-class", "Bterm" });
    second.start(QStringLiteral("xterm"), { "-name", "statussecond", "-class", "Aterm" });
    ASSERT_NE(display.waitForClient("statusfirst"), 0u);
    ASSERT_NE(display.waitForClient("statussecond"), 0u);
    display.activate(display.clientNamed("statusfirst"));
    // Activation takes effect some time after the request. Without this wait the tool could read
    // the window list while the other window is still the active one.
    ASSERT_TRUE(eventually([&] { return display.activeWindow() == display.clientNamed("statusfirst"); }));

    const auto report = runStatus();
    const auto media = report["media"].toObject();
    EXPECT_TRUE(media["hasSession"].toBool());
    EXPECT_EQ(media["title"].toString(), QStringLiteral("Left | Right \"quoted\""));
    EXPECT_EQ(media["artist"].toString(), QStringLiteral("Bänd"));
    EXPECT_TRUE(media["isPlaying"].toBool());
    // Just a positive width is asked for, so the tool is free to report another size than the 300
    // pixels of the cover.
    EXPECT_GT(media["artwork"].toObject()["width"].toInt(), 0);

    const auto apps = report["apps"].toArray();
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(apps.size(), 2);
    // The active one first, then by name.
    EXPECT_EQ(apps[0].toObject()["id"].toInteger(), first.processId());
    EXPECT_EQ(apps[1].toObject()["id"].toInteger(), second.processId());
    EXPECT_FALSE(apps[1].toObject()["name"].toString().isEmpty());

    // The fallback of -1 makes a missing or non-numeric figure fail the range check, where the
    // usual fallback of 0 would pass it.
    const double cpu = report["cpu"].toDouble(-1);
    EXPECT_GE(cpu, 0);
    EXPECT_LE(cpu, 100);
    // The tool and the test read the memory figures at slightly different moments, hence the
    // tolerance of one percentage point.
    EXPECT_NEAR(report["ram"].toDouble(), usedMemoryPercent(), 1.0);
    // Just the key is required, since the machine running the test may have no battery to give it
    // a value.
    EXPECT_TRUE(report["battery"].toObject().contains("percent"));

    EXPECT_TRUE(report["cpuText"].toString().startsWith("CPU  "));
    EXPECT_TRUE(report["cpuText"].toString().endsWith("%"));
    EXPECT_TRUE(report["ramText"].toString().startsWith("RAM  "));
    EXPECT_TRUE(report["batteryText"].toString().startsWith("Battery  "));
    EXPECT_FALSE(report["calendarTitle"].toString().isEmpty());
    EXPECT_TRUE(report["calendarSubtitle"].toString().startsWith("Now  "));

    first.kill();
    second.kill();
    first.waitForFinished();
    second.waitForFinished();
}

// Starts no player, window or display of its own, so it relies on the test environment having none
// running.
TEST(StatusTool, WithNothingRunningItPrintsTheNeutralValues)
{
    const auto report = runStatus();
    EXPECT_FALSE(report["media"].toObject()["hasSession"].toBool());
    EXPECT_TRUE(report["media"].toObject()["artwork"].isNull());
    EXPECT_TRUE(report["apps"].toArray().isEmpty());
}

// A player that never answers its first reading is left out; the rest of the reading is printed.
TEST(StatusTool, APlayerThatNeverAnswersIsLeftOut)
{
    const auto silent = startTestPlayer(QStringLiteral("org.mpris.MediaPlayer2.silent"), { QStringLiteral("--silent") });
    ASSERT_FALSE(silent->busName().isEmpty());
    const auto report = runStatus();
    // With true as the fallback, a report lacking hasSession fails here instead of passing as "no
    // session".
    EXPECT_FALSE(report["media"].toObject()["hasSession"].toBool(true));
    EXPECT_TRUE(report["cpuText"].toString().startsWith("CPU  "));
    EXPECT_TRUE(report["batteryText"].toString().startsWith("Battery  "));
    EXPECT_FALSE(report["calendarTitle"].toString().isEmpty());
}

TEST(StatusTool, WithoutAnXDisplayItPrintsTheRest)
{
    // Covers a display that is named but not there and a DISPLAY removed from the environment. It
    // calls run directly because runStatus insists on an empty standard error.
    for (const std::optional<std::string>& display : { std::optional<std::string>(":999"), std::optional<std::string>() }) {
        SCOPED_TRACE(display.value_or("(unset)"));
        const auto ended = run({ statusTool, {}, { { "DISPLAY", display } } });
        const auto report = QJsonDocument::fromJson(QByteArray::fromStdString(ended.out)).object();
        EXPECT_TRUE(report["apps"].toArray().isEmpty());
        EXPECT_TRUE(report["cpuText"].toString().startsWith("CPU  "));
        EXPECT_FALSE(report["calendarTitle"].toString().isEmpty());
    }
}

// Formats the numeric figure again and compares it with the printed text. Processor use changes
// from moment to moment, so two separate samples would soon disagree.
TEST(StatusTool, TheProcessorFigureAndItsTextAreOneSample)
{
    const auto report = runStatus();
    const auto cpu = report["cpu"].toDouble(-1);
    char expected[32];
    // Rounded to a whole number: 12.6 must read "CPU  13%", with two spaces after the label.
    std::snprintf(expected, sizeof expected, "CPU  %.0f%%", cpu);
    EXPECT_EQ(report["cpuText"].toString().toStdString(), expected);
}

namespace {

// Just the first line of the help, enough for the prefix comparison made on standard output.
const std::string usageStart = "Usage: tovrinel-status [--help | --version]\n";

// One run of the tool and what it must leave behind. In environment, a value sets the variable and
// nullopt removes it. An empty out matches whatever was printed, as it is compared as a prefix,
// while err has to match to the last character.
struct Case {
    const char* name;
    std::vector<std::string> command; // the tool when empty
    std::vector<std::string> arguments;
    std::map<std::string, std::optional<std::string>> environment;
    int status;
    std::string out; // the start of it
    std::string err; // exactly
    bool usageFollows = false; // the usage, as --help prints it, follows err
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would show the parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

} // namespace

class StatusToolRun : public ::testing::TestWithParam<Case> {};

// Its exit statuses and what it writes where, as its man page states them; nothing of the
// toolkit's on standard error.
TEST_P(StatusToolRun, ExitsWithTheStatusItsManualStates)
{
    const Case& c = GetParam();
    // A copy, since the arguments are appended to it and the parameter is const.
    auto command = c.command.empty() ? std::vector<std::string> { statusTool } : c.command;
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    // A temporary folder of its own: without XDG_RUNTIME_DIR Qt makes its stand-in there.
    FixtureDirectory temporary;
    auto environment = c.environment;
    // emplace leaves a TMPDIR that the case sets itself untouched.
    environment.emplace("TMPDIR", temporary.path().string());
    const auto ended = run({ command.front(), { command.begin() + 1, command.end() }, environment });
    EXPECT_EQ(ended.status, c.status);
    // substr stops at the end of a shorter output, so too little output is a mismatch and not an
    // exception.
    EXPECT_EQ(ended.out.substr(0, c.out.size()), c.out) << ended.out;
    // The usage is taken from a second run with --help, so rewording the help needs no change
    // here. For "--frobnicate" the expected text is the "Unknown option" line followed by that
    // whole help.
    EXPECT_EQ(ended.err, c.usageFollows ? c.err + run({ statusTool, { "--help" }, {} }).out : c.err);
}

// Status 0 goes with a reading, help or version, 2 with wrong usage and 1 with a failed write. A
// missing display still gives 0, with a notice on standard error. In the last case sh takes the
// word after its script as $0, so the tool's path reaches exec, and exec makes the tool's status
// the shell's own; /dev/full refuses every write with "No space left on device". The names become
// part of the test names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, StatusToolRun,
    ::testing::Values(
        Case { "Reading", {}, {}, {}, 0, "{\"media\":", "" },
        Case { "Help", {}, { "--help" }, {}, 0, usageStart, "" },
        Case { "ShortHelp", {}, { "-h" }, {}, 0, usageStart, "" },
        Case { "Version", {}, { "--version" }, {}, 0, "tovrinel-status " TOVRINEL_VERSION "\n", "" },
        Case { "UnknownOption", {}, { "--frobnicate" }, {}, 2, "", "tovrinel-status: Unknown option 'frobnicate'.\n", true },
        Case { "AnArgument", {}, { "extra" }, {}, 2, "", "tovrinel-status: unexpected argument 'extra'\n", true },
        Case { "TooManyArguments", {}, { "--help", "--version" }, {}, 2, "", "tovrinel-status: too many arguments\n", true },
        Case { "WithoutADisplay", {}, {}, { { "DISPLAY", std::nullopt } }, 0, "{\"media\":",
            "tovrinel-status: no X display can be reached (DISPLAY is not set); running applications are left out\n" },
        Case { "WithAnUnreachableDisplay", {}, {}, { { "DISPLAY", ":999" } }, 0, "{\"media\":",
            "tovrinel-status: no X display can be reached at DISPLAY=:999; running applications are left out\n" },
        Case { "WithoutARuntimeFolder", {}, {}, { { "XDG_RUNTIME_DIR", std::nullopt } }, 0, "{\"media\":", "" },
        Case { "WithoutADisplayOrARuntimeFolder", {}, {}, { { "DISPLAY", std::nullopt }, { "XDG_RUNTIME_DIR", std::nullopt } }, 0,
            "{\"media\":", "tovrinel-status: no X display can be reached (DISPLAY is not set); running applications are left out\n" },
        Case { "InAWaylandSession", {}, {}, { { "XDG_SESSION_TYPE", "wayland" }, { "WAYLAND_DISPLAY", "wayland-tovrinel-none" } }, 0,
            "{\"media\":", "" },
        Case { "WithAnotherQtPlatformAskedFor", {}, {}, { { "QT_QPA_PLATFORM", "wayland" } }, 0, "{\"media\":", "" },
        Case { "OntoAFullDevice", { "/bin/sh", "-c", "exec \"$0\" >/dev/full", statusTool }, {}, {}, 1, "",
            "tovrinel-status: cannot write the reading: No space left on device\n" }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
