// The island's own connection to the session bus: never waited for, followed when it comes,
// breaks or comes back.
#include "platform/dbus/SessionBus.h"
#include "platform/mpris/MprisPlayers.h"
#include "tests/platform/BusFixtures.h"
#include "tests/platform/QtTestApplication.h"
#include "tests/platform/ScopedVariable.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace tovrinel;
using namespace tovrinel::test;

namespace {

struct BusCase {
    const char* name;
    std::optional<QString> address; // nothing: no address at all
};

QProcessEnvironment environmentFor(const BusCase& c)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    if (c.address)
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), *c.address);
    else
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return environment;
}

// The bus of a test's own player, as the island would show it.
std::optional<std::string> musicTitle(const MprisPlayers& players)
{
    const auto track = players.track(PlayerRole::music);
    return track ? std::optional(track->title) : std::nullopt;
}

} // namespace

TEST(SessionBus, TheStatusToolDoesNotWaitForABusThatDoesNotAnswer)
{
    qtTestApplication();
    SilentBus silent;
    const BusCase cases[] = {
        { "a bus that accepts and stays silent", silent.address() },
        { "an address where nothing listens", QStringLiteral("unix:path=/nonexistent/bus") },
        { "no bus at all", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // libdbus would wait 25 s for a silent bus's greeting; the guard here is shorter.
        QProcess status;
        status.setProcessEnvironment(environmentFor(c));
        status.start(QStringLiteral(TOVRINEL_BIN_DIR "/tovrinel-status"), {});
        ASSERT_TRUE(status.waitForFinished(15000));
        EXPECT_EQ(status.exitCode(), 0);
        const auto report = QJsonDocument::fromJson(status.readAllStandardOutput()).object();
        EXPECT_FALSE(report["media"].toObject()["hasSession"].toBool(true));
        EXPECT_TRUE(report["cpuText"].toString().startsWith("CPU  "));
    }
}

TEST(SessionBus, TheIslandPlacesItsPanelWithoutABusThatAnswers)
{
    qtTestApplication();
    SilentBus silent;
    const BusCase cases[] = {
        // Qt's accessibility bridge would wait 25 s for this one's greeting.
        { "a bus that accepts and stays silent", silent.address() },
        { "an address where nothing listens", QStringLiteral("unix:path=/nonexistent/bus") },
        // Empty rather than unset: libdbus, inside Qt, would otherwise launch a bus of its own.
        { "no bus at all", QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess island;
        island.setProcessEnvironment(environmentFor(c));
        island.start(QStringLiteral(TOVRINEL_BIN_DIR "/tovrinel"), {});
        ASSERT_TRUE(island.waitForStarted(10000));
        EXPECT_TRUE(processEventsUntil([&] { return island.canReadLine() || island.state() == QProcess::NotRunning; }, 15));
        EXPECT_TRUE(island.readLine().startsWith("[Tovrinel] centered panel="));
        EXPECT_EQ(island.state(), QProcess::Running);
        island.kill();
        island.waitForFinished(10000);
    }
}

TEST(SessionBus, PlayersAreFollowedOnABusThatAppearsLaterAndOnOneThatComesBack)
{
    qtTestApplication();
    PrivateBus bus;
    bus.stop(); // not there yet
    ScopedVariable address("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8().constData());
    MprisPlayers players;
    SessionBus session({ [&](const QDBusConnection& connection) { players.attach(connection); }, [&] { players.detach(); } });
    ASSERT_TRUE(processEventsUntil([&] { return session.isAbsent(); }));
    EXPECT_FALSE(session.isConnected());

    const auto startPlayer = [&](QProcess& player, const QString& title) {
        bus.startOnIt(player, QStringLiteral(TOVRINEL_BIN_DIR "/tovrinel-test-player"),
            { QStringLiteral("--bus-name"), QStringLiteral("org.mpris.MediaPlayer2.tovrinel_late"), QStringLiteral("--title"), title });
    };

    bus.start();
    QProcess first;
    startPlayer(first, QStringLiteral("Late"));
    EXPECT_TRUE(processEventsUntil([&] { return musicTitle(players) == "Late"; }));

    // The bus goes away: its players with it.
    bus.stop();
    first.waitForFinished(10000);
    EXPECT_TRUE(processEventsUntil([&] { return !session.isConnected(); }));
    EXPECT_TRUE(players.busNames().isEmpty());

    bus.start();
    QProcess second;
    startPlayer(second, QStringLiteral("Back"));
    EXPECT_TRUE(processEventsUntil([&] { return musicTitle(players) == "Back"; }));
    second.kill();
    second.waitForFinished(10000);
}
