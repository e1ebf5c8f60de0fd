// A long day in a short time: the real island is hovered open, clicked and left about once a
// second while players start, change tracks and quit and X clients come and go. At the end
// it is still running, its memory has stayed flat, it still opens and closes, and what the
// status tool reports agrees with the players and windows that exist.
//
// The suite runs it for TOVRINEL_SOAK_SECONDS (make soak: 30 minutes), else for a short run.
#include "tests/e2e/Desktop.h"
#include "tests/e2e/IslandProcess.h"
#include "tests/support/ChildProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tovrinel::test;
namespace D = tovrinel::test::Desktop;

namespace {

constexpr int centreX = 720;
constexpr double shortRunSeconds = 100;

double soakSeconds()
{
    const char* text = std::getenv("TOVRINEL_SOAK_SECONDS");
    return text ? std::atof(text) : shortRunSeconds;
}

// The kibibytes after each of the keys in a /proc file of the process, summed.
long procKiB(pid_t pid, const char* file, std::initializer_list<const char*> keys)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
    long sum = 0;
    for (std::string line; std::getline(status, line);) {
        for (const std::string key : keys) {
            if (line.rfind(key, 0) == 0)
                sum += std::atol(line.c_str() + key.size());
        }
    }
    return sum;
}

long residentKiB(pid_t pid) { return procKiB(pid, "smaps_rollup", { "Rss:" }); }
// What of it is the process's own, shared with no other.
long privateKiB(pid_t pid) { return procKiB(pid, "smaps_rollup", { "Private_Clean:", "Private_Dirty:" }); }

// Where the memory of each mapping went, for a closer look: with TOVRINEL_SOAK_SMAPS set to a
// folder, the process's /proc smaps is copied there under the name.
void keepMappings(pid_t pid, const char* name)
{
    const char* folder = std::getenv("TOVRINEL_SOAK_SMAPS");
    if (!folder)
        return;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    std::ofstream(std::string(folder) + "/" + name) << in.rdbuf();
}

// Of the private part, what no file backs (heap, stacks, arenas): file pages count as private
// only while no other process maps them, which depends on whatever else runs.
long anonymousKiB(pid_t pid) { return procKiB(pid, "smaps_rollup", { "Anonymous:" }); }

long threadCount(pid_t pid) { return procKiB(pid, "status", { "Threads:" }); }

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

std::unique_ptr<ChildProcess> testPlayer(const std::string& name, const std::string& title)
{
    return std::make_unique<ChildProcess>(std::vector<std::string> {
        TOVRINEL_BIN_DIR "/tovrinel-test-player", "--bus-name", "org.mpris.MediaPlayer2." + name, "--status", "Playing", "--title", title });
}

// mpv playing two short tracks in turn, so its track changes every few seconds.
std::unique_ptr<ChildProcess> changingPlayer(const QTemporaryDir& dir)
{
    std::vector<std::string> command { "mpv", "--no-video", "--ao=null", "--loop-playlist=inf", "--really-quiet" };
    for (const char* title : { "First of two", "Second of two" }) {
        const std::string path = dir.filePath(QString::fromUtf8(title).replace(' ', '-') + ".ogg").toStdString();
        D::run("ffmpeg -v quiet -y -f lavfi -i sine=frequency=440:duration=3 -metadata title='" + std::string(title) + "' " + path);
        command.push_back(path);
    }
    return std::make_unique<ChildProcess>(command);
}

bool looksExpanded(const QImage& shot)
{
    for (int x : { 532, 600, 840, 907 }) {
        if (!D::isBlack(shot, x, 76))
            return false;
    }
    return D::isLight(shot, 526, 76) && D::isLight(shot, centreX, 160);
}

QJsonObject status()
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(D::run(TOVRINEL_BIN_DIR "/tovrinel-status"))).object();
}

std::vector<qint64> appIds(const QJsonObject& report)
{
    std::vector<qint64> ids;
    for (const auto& app : report["apps"].toArray())
        ids.push_back(app.toObject()["id"].toInteger());
    return ids;
}

struct Memory {
    long resident = 0;
    long own = 0; // private
    long anonymous = 0;
    explicit Memory(pid_t pid)
        : resident(residentKiB(pid))
        , own(privateKiB(pid))
        , anonymous(anonymousKiB(pid))
    {
    }
};

} // namespace

TEST(Soak, HoursOfHoverPlayersAndWindowsLeaveItRunningFlatAndRight)
{
    const double seconds = soakSeconds();
    const double warmUp = std::min(300.0, seconds / 3); // memory is compared from here on
    QTemporaryDir dir;
    XTerm background("soak-background", "240x70+0+0");
    auto mpv = changingPlayer(dir);

    IslandProcess island;
    ASSERT_EQ(island.nextLine(), IslandProcess::placementOnHarnessScreen);
    island.window();

    std::unique_ptr<ChildProcess> player, client;
    std::vector<qint64> gone; // clients that have ended
    long warmResident = 0;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    for (int cycle = 0; elapsed() < seconds; ++cycle) {
        D::movePointer(centreX, 14); // in, in two moves as a hand's
        D::movePointer(centreX, 12);
        pause(0.35);
        D::click(centreX - 120 + 60 * (cycle % 5), 140); // along the tab bar and the tab's buttons
        pause(0.25);
        D::movePointer(centreX, 400); // out
        pause(0.35);

        if (cycle % 4 == 0) // a player comes, or goes
            player = player ? nullptr : testPlayer("soak" + std::to_string(cycle), "Soak track " + std::to_string(cycle));
        if (cycle % 3 == 0 && client) { // a window goes, or comes
            gone.push_back(client->pid());
            client.reset();
        } else if (cycle % 3 == 0) {
            client = std::make_unique<ChildProcess>(std::vector<std::string> { cycle % 2 ? "xeyes" : "xlogo" });
        }
        if (!warmResident && elapsed() >= warmUp)
            warmResident = residentKiB(island.pid());
        island.exitStatus(std::chrono::milliseconds(0));
        ASSERT_EQ(island.howItEnded(), "") << "the island ended in cycle " << cycle << "; its standard error:\n" << island.errorOutput();
    }

    // The end of the day: one known player, the windows that are left.
    player.reset();
    if (client)
        gone.push_back(client->pid());
    client.reset();
    mpv.reset();
    const auto last = testPlayer("soakfinal", "Last of the day");
    XTerm window("soak-last", "80x10+600+400");
    pause(1);

#ifndef __SANITIZE_ADDRESS__ // AddressSanitizer keeps freed memory resident on purpose
    EXPECT_LE(residentKiB(island.pid()) - warmResident, 2 * 1024) << "grew from " << warmResident << " KiB";
#endif

    D::movePointer(centreX, 14);
    D::movePointer(centreX, 12);
    EXPECT_TRUE(eventually([] { return looksExpanded(D::screenshot()); }));
    D::movePointer(centreX, 400);

    const auto report = status();
    EXPECT_EQ(report["media"].toObject()["title"].toString(), QStringLiteral("Last of the day"));
    const auto ids = appIds(report);
    const qint64 lastWindowPid = std::atoll(D::property(window.window(), "_NET_WM_PID").c_str());
    EXPECT_NE(std::find(ids.begin(), ids.end(), lastWindowPid), ids.end()) << "the last window's application is not listed";
    for (qint64 pid : gone)
        EXPECT_EQ(std::find(ids.begin(), ids.end(), pid), ids.end()) << "listed after it ended: " << pid;
    EXPECT_FALSE(island.exitStatus(std::chrono::milliseconds(0)));

    // Beside it at the end, once its window no longer matters: a bare Qt process that shows a
    // window of the island's size with text in it, once it rests. Both are read while both
    // run, so the pages of the libraries they share count alike for each.
    ChildProcess textWindow({ TOVRINEL_BIN_DIR "/tovrinel-bench-text-window" });
    pause(3);
    const Memory floor(textWindow.pid());
    const Memory end(island.pid());
    keepMappings(island.pid(), "island.smaps");
    keepMappings(textWindow.pid(), "text-window.smaps");
    std::printf("resident memory after %.0f s: %ld KiB (%ld KiB after %.0f s), private %ld KiB (anonymous %ld KiB), %ld threads; a Qt window "
                "drawing text: %ld KiB, private %ld KiB (anonymous %ld KiB), %ld threads; ratios %.2f and %.2f (goal 1.1), anonymous %.2f\n",
        seconds, end.resident, warmResident, warmUp, end.own, end.anonymous, threadCount(island.pid()), floor.resident, floor.own, floor.anonymous,
        threadCount(textWindow.pid()), double(end.resident) / double(floor.resident), double(end.own) / double(floor.own),
        double(end.anonymous) / double(floor.anonymous));
    EXPECT_FALSE(island.exitStatus(std::chrono::milliseconds(0)));
}
