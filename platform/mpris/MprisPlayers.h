#pragma once

#include "platform/mpris/PlayerRole.h"
#include "platform/mpris/PlayerTrack.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

namespace tovrinel {

enum class PlayerCommand {
    playPause,
    next,
    previous,
};

// The MPRIS media players on a bus, followed from the bus's own signals: NameOwnerChanged for
// players coming and going, PropertiesChanged for what each says about its track. A new
// player is read once, all its properties at once and without waiting; until it answers it
// takes no role, a player that answers late is taken in then, one that never answers costs
// nothing more, and one that leaves is forgotten, whatever was still on its way. So every
// question below is answered from memory; only commands go out, without waiting either.
//
// Roles: Spotify's belongs to the Spotify client's bus names; the Music app's to the other
// players, except proxies that mirror another player (playerctld). Among several players of a
// role the one that is playing wins, else one that is paused, else one that is stopped, ties
// by bus name.
//
// Budgets: at most maxNamesPerConnection player names of one bus connection are followed and
// maxPlayers in all; a name beyond either is passed over, so one connection never pushes out
// another's players. Of each player only the track it describes is kept, never the properties
// it sends, and a signal costs work for its own sender's players only.
class MprisPlayers : public QObject {
    Q_OBJECT

public:
    // A first reading not answered within the timeout is given up and the player left out.
    static constexpr std::chrono::milliseconds defaultReadingTimeout { 10000 };
    static constexpr int maxNamesPerConnection = 8;
    static constexpr std::size_t maxPlayers = 64;

    // Follows nothing until attached to a bus.
    explicit MprisPlayers(std::chrono::milliseconds readingTimeout = defaultReadingTimeout);
    explicit MprisPlayers(const QDBusConnection& connection, std::chrono::milliseconds readingTimeout = defaultReadingTimeout);
    ~MprisPlayers() override;

    // Starts following the players on this bus, forgetting those of any earlier one.
    void attach(const QDBusConnection& connection);
    // Forgets every player: the bus is gone.
    void detach();
    // Whether the list of players and every first reading are in: for tests that start
    // players and then ask.
    bool isSettled() const;
    // The bus names of the players known now, in name order.
    QStringList busNames() const;

    struct Present {
        std::optional<QString> music;
        std::optional<QString> spotify;
    };
    // The bus names that take the two roles now.
    Present present() const;
    std::optional<QString> player(PlayerRole role) const;

    // Follows the players' Seeked signals, or stops; when it starts, each position is read
    // anew, since a seek or a loop may have gone by unheard.
    void followPositions(bool follow);

    // The role goes to its next player in name order after the one it has, and stays with
    // it while it runs; then the order of precedence decides again.
    void chooseNext(PlayerRole role);

    // The track of the role's player; nothing when no player takes the role.
    std::optional<PlayerTrack> track(PlayerRole role) const;
    // Whether the command went out to the role's player.
    bool send(PlayerRole role, PlayerCommand command);
    // Moves the role's player's track to the position, when it can seek and names its track.
    bool seek(PlayerRole role, std::chrono::microseconds position);
    // Sets the role's player's volume (1 is full), when it has one.
    bool setVolume(PlayerRole role, double volume);
    // Brings the role's player to the front, when it says it can.
    bool raise(PlayerRole role);

    // About one player, by bus name.
    bool isPresent(const QString& busName) const;
    std::optional<QString> identity(const QString& busName) const;
    // The id of its desktop entry (the file's name without ".desktop"), as it tells it.
    std::optional<QString> desktopEntry(const QString& busName) const;
    std::optional<std::int32_t> processIdentifier(const QString& busName) const;
    bool raise(const QString& busName);

    static bool isSpotify(const QString& busName);
    static bool isProxy(const QString& busName);

private slots:
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);
    void propertiesChanged(const QDBusMessage& message);
    void seeked(qlonglong position, const QDBusMessage& message);

private:
    enum class Reading {
        pending,
        answered,
        unanswered,
    };
    struct Player {
        std::uint64_t generation = 0;
        QString owner; // the unique name; known once it answered or came with NameOwnerChanged
        Reading reading = Reading::pending;
        PlayerTrack track;
        std::optional<QString> identity;
        std::optional<QString> desktopEntry;
        bool canRaise = false;
        std::optional<std::uint64_t> positionAskedFor; // the track whose Position was asked for
        std::optional<std::int32_t> pid;
        int waiting = 0; // calls still out to it or about it
    };

    void listPlayers();
    void lookUpOwner(const QString& busName);
    void add(const QString& busName, const QString& owner);
    void read(const QString& busName);
    // Asks once per track for a position the player did not tell with it.
    void readPositionIfNeeded(const QString& busName, Player& player);
    void readPosition(const QString& busName, Player& player);
    void subscribeToSeeked(bool subscribe);
    template <class Answer>
    void ask(const QDBusMessage& message, const QString& busName, Answer answer);
    const Player* find(const QString& busName) const;
    // Whether the player can take the role: it answered, is of the role, and mirrors no other.
    bool takes(const QString& busName, const Player& player, PlayerRole role) const;

    std::chrono::milliseconds readingTimeout_;
    std::optional<QDBusConnection> connection_;
    std::uint64_t generations_ = 0; // of players, so that each one's answers are told apart
    std::uint64_t attachments_ = 0; // of the bus, for the answers about the bus itself
    bool listed_ = false;
    int ownersAsked_ = 0; // owners of listed names still to come
    std::map<QString, Player> players_; // by bus name, so ties go by name
    std::optional<QString> chosen_; // the player the user chose for its role
    bool followingPositions_ = false;
};

} // namespace tovrinel
