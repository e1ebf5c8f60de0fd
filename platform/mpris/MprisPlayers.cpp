#include "platform/mpris/MprisPlayers.h"

#include <QDBusArgument>
#include <QDBusVariant>

#include <algorithm>

namespace tovrinel {

namespace {

const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString busService = QStringLiteral("org.freedesktop.DBus");

// The first argument of a reply, unwrapped from its variant when it has one.
std::optional<QVariant> firstArgument(const std::optional<QDBusMessage>& reply)
{
    if (!reply || reply->arguments().isEmpty())
        return std::nullopt;
    auto value = reply->arguments().first();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

QString methodOf(PlayerCommand command)
{
    switch (command) {
    case PlayerCommand::playPause:
        return QStringLiteral("PlayPause");
    case PlayerCommand::next:
        return QStringLiteral("Next");
    case PlayerCommand::previous:
        return QStringLiteral("Previous");
    }
    return {};
}

} // namespace

MprisPlayers::MprisPlayers(QDBusConnection connection, BusLimits limits)
    : bus_(std::move(connection), limits)
{
}

bool MprisPlayers::isSpotify(const QString& busName)
{
    // Several instances of a player own names with an instance suffix.
    return busName == spotifyName || busName.startsWith(spotifyName + QLatin1Char('.'));
}

std::optional<QDBusMessage> MprisPlayers::callBus(const QString& method, const QVariantList& arguments)
{
    auto message = QDBusMessage::createMethodCall(busService, QStringLiteral("/org/freedesktop/DBus"), busService, method);
    message.setArguments(arguments);
    return bus_.call(message);
}

MprisPlayers::TurnMemo& MprisPlayers::memo()
{
    if (const auto turn = turn_.number(); turn != memo_.turn)
        memo_ = { turn, std::nullopt, {} };
    return memo_;
}

QStringList MprisPlayers::playerNames()
{
    auto& names = memo().names;
    if (!names) {
        const auto listed = firstArgument(callBus(QStringLiteral("ListNames"), {}));
        names.emplace();
        if (listed && listed->metaType() == QMetaType::fromType<QStringList>()) {
            for (const auto& name : listed->toStringList()) {
                if (name.startsWith(prefix))
                    names->append(name);
            }
            names->sort();
        }
    }
    QStringList players = *names;
    players.removeIf([this](const QString& name) { return bus_.isQuarantined(name); });
    return players;
}

std::optional<QVariantMap> MprisPlayers::playerProperties(const QString& busName)
{
    auto& properties = memo().properties;
    if (const auto known = properties.find(busName); known != properties.end())
        return *known;
    auto message = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    message.setArguments({ playerInterface });
    std::optional<QVariantMap> answer;
    if (const auto reply = firstArgument(bus_.call(message)); reply && reply->metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto argument = reply->value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a{sv}"))
            answer = qdbus_cast<QVariantMap>(argument);
    }
    properties.insert(busName, answer);
    return answer;
}

std::optional<QString> MprisPlayers::choose(const QStringList& candidates)
{
    if (candidates.size() <= 1)
        return candidates.isEmpty() ? std::nullopt : std::optional(candidates.first());
    for (const auto& name : candidates) {
        const auto properties = playerProperties(name);
        if (properties && properties->value(QStringLiteral("PlaybackStatus")).toString() == QLatin1String("Playing"))
            return name;
    }
    // One that failed to answer just now is no better a choice than none.
    for (const auto& name : candidates) {
        if (!bus_.isQuarantined(name))
            return name;
    }
    return std::nullopt;
}

MprisPlayers::Present MprisPlayers::present()
{
    QStringList music, spotify;
    for (const auto& name : playerNames())
        (isSpotify(name) ? spotify : music).append(name);
    return { choose(music), choose(spotify) };
}

std::optional<QString> MprisPlayers::player(PlayerRole role)
{
    auto names = playerNames();
    const bool spotify = role == PlayerRole::spotify;
    names.removeIf([spotify](const QString& name) { return isSpotify(name) != spotify; });
    return choose(names);
}

std::optional<QVariant> MprisPlayers::property(const QString& busName, const QString& interface, const QString& name)
{
    auto message = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("Get"));
    message.setArguments({ interface, name });
    return firstArgument(bus_.call(message));
}

std::optional<PlayerTrack> MprisPlayers::track(PlayerRole role)
{
    const auto name = player(role);
    if (!name)
        return std::nullopt;
    const auto properties = playerProperties(*name);
    if (!properties)
        return std::nullopt;
    return PlayerTrack::fromProperties(*properties);
}

bool MprisPlayers::send(PlayerRole role, PlayerCommand command)
{
    const auto name = player(role);
    const bool sent = name && bus_.call(QDBusMessage::createMethodCall(*name, objectPath, playerInterface, methodOf(command)));
    // The player's state is about to change; what it said before no longer holds.
    memo_.turn = 0;
    return sent;
}

bool MprisPlayers::isPresent(const QString& busName)
{
    const auto owned = firstArgument(callBus(QStringLiteral("NameHasOwner"), { busName }));
    return owned && owned->toBool();
}

std::optional<QString> MprisPlayers::identity(const QString& busName)
{
    const auto value = property(busName, rootInterface, QStringLiteral("Identity"));
    if (!value || value->metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value->toString();
}

std::optional<std::int32_t> MprisPlayers::processIdentifier(const QString& busName)
{
    const auto pid = firstArgument(callBus(QStringLiteral("GetConnectionUnixProcessID"), { busName }));
    if (!pid || pid->metaType() != QMetaType::fromType<uint>() || pid->toUInt() > uint(INT32_MAX))
        return std::nullopt;
    return static_cast<std::int32_t>(pid->toUInt());
}

bool MprisPlayers::raise(const QString& busName)
{
    return bool(bus_.call(QDBusMessage::createMethodCall(busName, objectPath, rootInterface, QStringLiteral("Raise"))));
}

} // namespace tovrinel
