#pragma once

#include "core/services/MediaService.h"
#include "core/ports/PlayerScripts.h"
#include "platform/mpris/MprisPlayerRegistry.h"
#include "platform/mpris/MprisPlayers.h"
#include "platform/mpris/PlayerScriptHost.h"
#include "platform/qt/QtImageDecoder.h"
#include "tests/platform/QtTestApplication.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <algorithm>

namespace tovrinel::test {

// The island's now-playing parts as the application wires them, on the test's session bus.
struct NowPlayingStack {
    explicit NowPlayingStack(std::chrono::milliseconds readingTimeout = MprisPlayers::defaultReadingTimeout)
        : players((qtTestApplication(), QDBusConnection::sessionBus()), readingTimeout)
    {
    }

    // The MPRIS names the bus has now, asked on the test's own connection.
    static QStringList playersOnTheBus()
    {
        QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
        names.removeIf([](const QString& name) { return !name.startsWith(QLatin1String("org.mpris.MediaPlayer2.")); });
        names.sort();
        return names;
    }

    // Until the island's picture holds exactly the players on the bus, each read as far as it
    // answers, and every signal they sent before now has arrived: what a test started,
    // stopped or changed is known before it asks. A player's messages arrive in order, so its
    // answer to a ping on the island's connection comes after its earlier signals.
    bool settle()
    {
        // The same names with the same processes: a player started under the name of one just
        // stopped is another player.
        const auto same = [&] {
            const auto names = playersOnTheBus();
            if (!players.isSettled() || players.busNames() != names)
                return false;
            auto* bus = QDBusConnection::sessionBus().interface();
            return std::all_of(names.begin(), names.end(), [&](const QString& name) {
                return players.processIdentifier(name) == std::optional(std::int32_t(bus->servicePid(name).value()));
            });
        };
        const bool known = processEventsUntil(same);
        for (const auto& name : players.busNames()) {
            const auto ping = QDBusMessage::createMethodCall(name, QStringLiteral("/"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
            QDBusConnection::sessionBus().call(ping, QDBus::Block, 2000);
        }
        QCoreApplication::processEvents();
        return known;
    }

    // One refresh once the picture is settled, in a turn of the event loop of its own, as the
    // island makes them.
    MediaSnapshot snapshot()
    {
        settle();
        QCoreApplication::processEvents();
        return media.snapshot();
    }

    // One refresh now, with whatever the picture holds.
    MediaSnapshot snapshotNow()
    {
        QCoreApplication::processEvents();
        return media.snapshot();
    }

    std::optional<std::string> status(PlayerRole role)
    {
        settle();
        QCoreApplication::processEvents();
        const auto reply = host.execute(role == PlayerRole::music ? PlayerScripts::musicStatus : PlayerScripts::spotifyStatus);
        return reply ? reply->stringValue : std::nullopt;
    }

    std::optional<ScriptReply> execute(std::string_view source)
    {
        settle();
        return host.execute(source);
    }

    std::vector<RunningApplicationPtr> applications()
    {
        settle();
        return registry.runningApplications();
    }

    MprisPlayers players;
    MprisPlayerRegistry registry { players };
    PlayerScriptHost host { players };
    QtImageDecoder images { 104 };
    MediaService media { registry, host, images };
};

} // namespace tovrinel::test
