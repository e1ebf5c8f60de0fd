#pragma once

#include "platform/mpris/BoundedBus.h"
#include "platform/qt/LoopTurn.h"
#include "platform/mpris/PlayerRole.h"
#include "platform/mpris/PlayerTrack.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tovrinel {

enum class PlayerCommand {
    playPause,
    next,
    previous,
};

// The MPRIS media players on a bus and the roles they take. Spotify's role belongs to the
// Spotify client's bus name; the Music app's role to any other player, the playing one when
// there are several, else the first by bus name. All calls are bounded by BoundedBus. The
// list of players and what each says about its track are asked once per turn of the event
// loop: one refresh sees one state of each player (a track cannot change between its status
// and its artwork), and a later turn asks again.
class MprisPlayers {
public:
    explicit MprisPlayers(QDBusConnection connection, BusLimits limits = {});

    struct Present {
        std::optional<QString> music;
        std::optional<QString> spotify;
    };
    // The bus names that take the two roles now.
    Present present();
    std::optional<QString> player(PlayerRole role);

    // The track of the role's player; nothing when no player takes the role or it did not answer.
    std::optional<PlayerTrack> track(PlayerRole role);
    // Whether the role's player took the command.
    bool send(PlayerRole role, PlayerCommand command);

    // About one player, by bus name.
    bool isPresent(const QString& busName);
    std::optional<QString> identity(const QString& busName);
    std::optional<std::int32_t> processIdentifier(const QString& busName);
    bool raise(const QString& busName);

    static bool isSpotify(const QString& busName);

private:
    struct TurnMemo {
        std::uint64_t turn = 0;
        std::optional<QStringList> names;
        QHash<QString, std::optional<QVariantMap>> properties;
    };
    TurnMemo& memo();
    // The properties of the player's org.mpris.MediaPlayer2.Player interface.
    std::optional<QVariantMap> playerProperties(const QString& busName);
    QStringList playerNames();
    std::optional<QString> choose(const QStringList& candidates);
    std::optional<QVariant> property(const QString& busName, const QString& interface, const QString& name);
    std::optional<QDBusMessage> callBus(const QString& method, const QVariantList& arguments);

    BoundedBus bus_;
    LoopTurn turn_;
    TurnMemo memo_;
};

} // namespace tovrinel
