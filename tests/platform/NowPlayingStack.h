#pragma once

#include "core/MediaService.h"
#include "core/PlayerScripts.h"
#include "platform/mpris/MprisPlayerRegistry.h"
#include "platform/mpris/MprisPlayers.h"
#include "platform/mpris/PlayerScriptHost.h"
#include "platform/qt/QtImageDecoder.h"
#include "tests/platform/QtTestApplication.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace tovrinel::test {

// The island's now-playing parts as the application wires them, on the test's session bus.
struct NowPlayingStack {
    explicit NowPlayingStack(BusLimits limits = {})
        : players((qtTestApplication(), QDBusConnection::sessionBus()), limits)
    {
    }

    // One refresh in a turn of the event loop of its own, as the island makes them.
    MediaSnapshot snapshot()
    {
        QCoreApplication::processEvents();
        return media.snapshot();
    }

    std::optional<std::string> status(PlayerRole role)
    {
        QCoreApplication::processEvents();
        const auto reply = host.execute(role == PlayerRole::music ? PlayerScripts::musicStatus : PlayerScripts::spotifyStatus);
        return reply ? reply->stringValue : std::nullopt;
    }

    MprisPlayers players;
    MprisPlayerRegistry registry { players };
    PlayerScriptHost host { players };
    QtImageDecoder images { 104 };
    MediaService media { registry, host, images };
};

} // namespace tovrinel::test
