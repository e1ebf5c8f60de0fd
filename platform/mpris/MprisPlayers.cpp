#include "platform/mpris/MprisPlayers.h"

#include "platform/Diagnostics.h"
#include "platform/mpris/PropertyMap.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <algorithm>
#include <climits>

namespace tovrinel {

namespace {

const QString prefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");
const QString proxyName = QStringLiteral("org.mpris.MediaPlayer2.playerctld");
const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

// The name itself or one of its instances ("org.mpris.MediaPlayer2.vlc.instance42").
bool isNameOrInstance(const QString& busName, const QString& name)
{
    return busName == name || busName.startsWith(name + QLatin1Char('.'));
}

// The first argument of a reply, unwrapped from its variant when it has one.
std::optional<QVariant> firstArgument(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    auto value = reply.arguments().first();
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// The properties of a GetAll answer that the island reads.
std::optional<QVariantMap> propertyMap(const QDBusMessage& reply, std::initializer_list<QLatin1String> keys)
{
    const auto value = firstArgument(reply);
    return value ? readProperties(*value, keys) : std::nullopt;
}

const std::initializer_list<QLatin1String> rootKeys = { QLatin1String("Identity"), QLatin1String("DesktopEntry"), QLatin1String("CanRaise") };
const std::initializer_list<QLatin1String> playerKeys = { QLatin1String("PlaybackStatus"), QLatin1String("Metadata"), QLatin1String("Rate"),
    QLatin1String("CanSeek"), QLatin1String("Volume"), QLatin1String("Position") };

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

// Playing before paused before stopped.
int rank(PlayerTrack::State state)
{
    switch (state) {
    case PlayerTrack::State::playing:
        return 0;
    case PlayerTrack::State::paused:
        return 1;
    case PlayerTrack::State::stopped:
        return 2;
    }
    return 2;
}

// Why a player's answer is none: its error, or what it sent instead.
QString unanswered(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        return Diagnostics::outside(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
    return QStringLiteral("its answer has the signature \"%1\", not a{sv}").arg(Diagnostics::outside(reply.signature()));
}

QDBusMessage getAll(const QString& busName, const QString& interface)
{
    auto message = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("GetAll"));
    message.setArguments({ interface });
    return message;
}

QDBusMessage askBus(const QString& method, const QVariantList& arguments)
{
    auto message = QDBusMessage::createMethodCall(busService, busPath, busService, method);
    message.setArguments(arguments);
    return message;
}

} // namespace

MprisPlayers::MprisPlayers(std::chrono::milliseconds readingTimeout)
    : readingTimeout_(readingTimeout)
{
}

MprisPlayers::MprisPlayers(const QDBusConnection& connection, std::chrono::milliseconds readingTimeout)
    : readingTimeout_(readingTimeout)
{
    attach(connection);
}

MprisPlayers::~MprisPlayers()
{
    detach();
}

bool MprisPlayers::isSpotify(const QString& busName)
{
    return isNameOrInstance(busName, spotifyName);
}

bool MprisPlayers::isProxy(const QString& busName)
{
    return isNameOrInstance(busName, proxyName);
}

void MprisPlayers::attach(const QDBusConnection& connection)
{
    detach();
    if (!connection.isConnected())
        return;
    connection_ = connection;
    // Subscribed before the players are listed: the bus sends the signals and the list in
    // order, so no player falls between the two. The signals are asked for from any sender,
    // and told apart by sender here, so that the connection never has to look a name up.
    connection_->connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
        SLOT(nameOwnerChanged(QString, QString, QString)));
    connection_->connect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged(QDBusMessage)));
    if (followingPositions_)
        subscribeToSeeked(true);
    listPlayers();
}

void MprisPlayers::detach()
{
    if (connection_) {
        connection_->disconnect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), this,
            SLOT(nameOwnerChanged(QString, QString, QString)));
        connection_->disconnect(QString(), objectPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
            SLOT(propertiesChanged(QDBusMessage)));
        if (followingPositions_)
            subscribeToSeeked(false);
    }
    connection_.reset();
    chosen_.reset();
    // Answers still on their way belong to a bus and players that are no longer known.
    ++attachments_;
    players_.clear();
    listed_ = false;
    ownersAsked_ = 0;
}

bool MprisPlayers::isSettled() const
{
    return connection_ && listed_ && ownersAsked_ == 0 && std::all_of(players_.begin(), players_.end(), [](const auto& entry) {
        return entry.second.reading != Reading::pending && entry.second.waiting == 0;
    });
}

QStringList MprisPlayers::busNames() const
{
    QStringList names;
    for (const auto& entry : players_)
        names.append(entry.first);
    return names;
}

template <class Answer>
void MprisPlayers::ask(const QDBusMessage& message, const QString& busName, Answer answer)
{
    if (!connection_)
        return;
    // An answer about the bus belongs to this attachment, one about a player to this player.
    const auto generation = busName.isEmpty() ? attachments_ : players_[busName].generation;
    if (!busName.isEmpty())
        ++players_[busName].waiting;
    auto* watcher = new QDBusPendingCallWatcher(connection_->asyncCall(message, int(readingTimeout_.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, busName, generation, answer] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (busName.isEmpty()) {
            if (generation == attachments_)
                answer(reply, nullptr);
            return;
        }
        // A player that left, or left and came back, while the call was out is not this one.
        const auto it = players_.find(busName);
        if (it == players_.end() || it->second.generation != generation)
            return;
        --it->second.waiting;
        answer(reply, &it->second);
    });
}

void MprisPlayers::listPlayers()
{
    ask(askBus(QStringLiteral("ListNames"), {}), {}, [this](const QDBusMessage& reply, Player*) {
        listed_ = true;
        const auto names = firstArgument(reply);
        if (!names || names->metaType() != QMetaType::fromType<QStringList>())
            return;
        for (const auto& name : names->toStringList()) {
            if (name.startsWith(prefix) && !players_.contains(name))
                lookUpOwner(name);
        }
    });
}

void MprisPlayers::lookUpOwner(const QString& busName)
{
    // The owner first: the budget of names goes by connection. The bus answers in the order of
    // its signals, so a name that changed hands meanwhile is already known by then.
    ++ownersAsked_;
    ask(askBus(QStringLiteral("GetNameOwner"), { busName }), {}, [this, busName](const QDBusMessage& reply, Player*) {
        --ownersAsked_;
        if (const auto owner = firstArgument(reply); owner && owner->metaType() == QMetaType::fromType<QString>() && !players_.contains(busName))
            add(busName, owner->toString());
    });
}

void MprisPlayers::add(const QString& busName, const QString& owner)
{
    const auto owned = std::count_if(players_.begin(), players_.end(), [&owner](const auto& entry) { return entry.second.owner == owner; });
    if (owner.isEmpty() || players_.size() >= maxPlayers || owned >= maxNamesPerConnection) {
        Diagnostics::report(mprisLog, owner.toStdString(), [&] {
            const auto why = players_.size() >= maxPlayers ? QStringLiteral("%1 players are followed already").arg(maxPlayers)
                                                           : QStringLiteral("its connection %1 owns %2 player names already").arg(Diagnostics::outside(owner)).arg(maxNamesPerConnection);
            return QStringLiteral("player %1 left out: %2").arg(Diagnostics::outside(busName), why);
        });
        return;
    }
    auto& player = players_[busName];
    player = Player {};
    player.generation = ++generations_;
    player.owner = owner;
    ask(askBus(QStringLiteral("GetConnectionUnixProcessID"), { busName }), busName, [](const QDBusMessage& reply, Player* p) {
        if (const auto pid = firstArgument(reply); pid && pid->metaType() == QMetaType::fromType<uint>() && pid->toUInt() <= uint(INT32_MAX))
            p->pid = static_cast<std::int32_t>(pid->toUInt());
    });
    ask(getAll(busName, rootInterface), busName, [](const QDBusMessage& reply, Player* p) {
        const auto properties = propertyMap(reply, rootKeys);
        const auto identity = properties ? properties->value(QStringLiteral("Identity")) : QVariant();
        if (identity.metaType() == QMetaType::fromType<QString>())
            p->identity = identity.toString();
        const auto entry = properties ? properties->value(QStringLiteral("DesktopEntry")) : QVariant();
        if (entry.metaType() == QMetaType::fromType<QString>())
            p->desktopEntry = entry.toString();
        const auto canRaise = properties ? properties->value(QStringLiteral("CanRaise")) : QVariant();
        p->canRaise = canRaise.metaType() == QMetaType::fromType<bool>() && canRaise.toBool();
    });
    read(busName);
}

void MprisPlayers::read(const QString& busName)
{
    players_[busName].reading = Reading::pending;
    ask(getAll(busName, playerInterface), busName, [busName](const QDBusMessage& reply, Player* p) {
        const auto properties = propertyMap(reply, playerKeys);
        if (!properties) {
            Diagnostics::report(mprisLog, busName.toStdString(), [&] {
                return QStringLiteral("player %1 left out until it speaks: %2").arg(Diagnostics::outside(busName), unanswered(reply));
            });
            // Silent, gone, or no player after all: left out until it says something.
            p->reading = Reading::unanswered;
            return;
        }
        p->reading = Reading::answered;
        p->track = PlayerTrack::fromProperties(*properties, std::chrono::steady_clock::now());
        // What it left out of all its properties it would not tell when asked alone.
        p->positionAskedFor = p->track.number();
    });
}

void MprisPlayers::readPositionIfNeeded(const QString& busName, Player& player)
{
    if (player.track.needsPosition() && player.positionAskedFor != player.track.number())
        readPosition(busName, player);
}

void MprisPlayers::readPosition(const QString& busName, Player& player)
{
    player.positionAskedFor = player.track.number();
    auto message = QDBusMessage::createMethodCall(busName, objectPath, propertiesInterface, QStringLiteral("Get"));
    message.setArguments({ playerInterface, QStringLiteral("Position") });
    ask(message, busName, [number = player.track.number()](const QDBusMessage& reply, Player* p) {
        const auto position = firstArgument(reply);
        // Only for the track it was asked about. The player's messages come in order, so a
        // Seeked sent after this answer still comes after it.
        if (!position || position->metaType() != QMetaType::fromType<qlonglong>() || p->track.number() != number)
            return;
        p->track.setPosition(std::chrono::microseconds(position->toLongLong()), std::chrono::steady_clock::now());
    });
}

void MprisPlayers::nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner)
{
    if (!name.startsWith(prefix))
        return;
    if (!oldOwner.isEmpty()) {
        players_.erase(name);
        // The choice holds while the chosen player runs; one that comes back is another.
        if (chosen_ == name)
            chosen_.reset();
    }
    if (!newOwner.isEmpty())
        add(name, newOwner);
}

void MprisPlayers::propertiesChanged(const QDBusMessage& message)
{
    // Taken whole, so that only the properties read are demarshalled.
    const auto arguments = message.arguments();
    if (message.signature() != QLatin1String("sa{sv}as") || arguments.size() != 3)
        return;
    const QString interface = arguments.at(0).toString();
    const auto sender = message.service();
    // Read only for a sender whose players are followed.
    const bool followed = !sender.isEmpty() && std::any_of(players_.begin(), players_.end(), [&](const auto& entry) { return entry.second.owner == sender; });
    if (!followed || (interface != rootInterface && interface != playerInterface))
        return;
    const auto changed = readProperties(arguments.at(1), interface == rootInterface ? rootKeys : playerKeys).value_or(QVariantMap());
    const QStringList invalidated = arguments.at(2).toStringList();
    for (auto& [busName, player] : players_) {
        if (player.owner != sender)
            continue;
        if (interface == rootInterface) {
            if (const auto identity = changed.value(QStringLiteral("Identity")); identity.metaType() == QMetaType::fromType<QString>())
                player.identity = identity.toString();
            if (const auto entry = changed.value(QStringLiteral("DesktopEntry")); entry.metaType() == QMetaType::fromType<QString>())
                player.desktopEntry = entry.toString();
            if (const auto canRaise = changed.value(QStringLiteral("CanRaise")); canRaise.metaType() == QMetaType::fromType<bool>())
                player.canRaise = canRaise.toBool();
            continue;
        }
        switch (player.reading) {
        case Reading::pending:
            break; // its answer, still to come, already holds this change
        case Reading::unanswered:
            read(busName); // it speaks after all
            break;
        case Reading::answered:
            // Changed without saying to what: ask once more. Until the answer comes, the
            // pending case above holds every further change, so a flood asks once.
            if (invalidated.contains(QStringLiteral("PlaybackStatus")) || invalidated.contains(QStringLiteral("Metadata"))) {
                read(busName);
                break;
            }
            player.track.apply(changed, std::chrono::steady_clock::now());
            readPositionIfNeeded(busName, player);
            break;
        }
    }
}

void MprisPlayers::subscribeToSeeked(bool subscribe)
{
    if (subscribe)
        connection_->connect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(seeked(qlonglong, QDBusMessage)));
    else
        connection_->disconnect(QString(), objectPath, playerInterface, QStringLiteral("Seeked"), this, SLOT(seeked(qlonglong, QDBusMessage)));
}

void MprisPlayers::followPositions(bool follow)
{
    if (follow == followingPositions_)
        return;
    followingPositions_ = follow;
    if (!connection_)
        return;
    subscribeToSeeked(follow);
    if (!follow)
        return;
    // Until the answers come, the positions go on from what was last told.
    for (auto& [busName, player] : players_) {
        if (player.reading == Reading::answered && player.track.hasTrack)
            readPosition(busName, player);
    }
}

void MprisPlayers::seeked(qlonglong position, const QDBusMessage& message)
{
    const auto sender = message.service();
    for (auto& [busName, player] : players_) {
        if (player.owner == sender && !sender.isEmpty() && player.reading == Reading::answered && player.track.hasTrack)
            player.track.setPosition(std::chrono::microseconds(position), std::chrono::steady_clock::now());
    }
}

const MprisPlayers::Player* MprisPlayers::find(const QString& busName) const
{
    const auto it = players_.find(busName);
    return it == players_.end() ? nullptr : &it->second;
}

bool MprisPlayers::takes(const QString& busName, const Player& player, PlayerRole role) const
{
    return player.reading == Reading::answered && isSpotify(busName) == (role == PlayerRole::spotify) && !isProxy(busName);
}

void MprisPlayers::chooseNext(PlayerRole role)
{
    const auto current = player(role);
    if (!current)
        return;
    // The first after the current one in name order, else the first of all.
    std::optional<QString> next;
    for (const auto& [busName, player] : players_) {
        if (!takes(busName, player, role) || busName == *current)
            continue;
        if (busName > *current) {
            next = busName;
            break;
        }
        if (!next)
            next = busName;
    }
    if (next)
        chosen_ = next;
}

std::optional<QString> MprisPlayers::player(PlayerRole role) const
{
    if (chosen_) {
        if (const auto* player = find(*chosen_); player && takes(*chosen_, *player, role))
            return chosen_;
    }
    const QString* best = nullptr;
    int bestRank = INT_MAX;
    // In name order, so the first of the best rank wins a tie.
    for (const auto& [busName, player] : players_) {
        if (!takes(busName, player, role))
            continue;
        if (const int r = rank(player.track.state); r < bestRank) {
            best = &busName;
            bestRank = r;
        }
    }
    return best ? std::optional(*best) : std::nullopt;
}

MprisPlayers::Present MprisPlayers::present() const
{
    return { player(PlayerRole::music), player(PlayerRole::spotify) };
}

std::optional<PlayerTrack> MprisPlayers::track(PlayerRole role) const
{
    const auto name = player(role);
    if (!name)
        return std::nullopt;
    return find(*name)->track;
}

bool MprisPlayers::send(PlayerRole role, PlayerCommand command)
{
    const auto name = player(role);
    // Its effect comes back as PropertiesChanged; its reply is not waited for.
    return name && connection_->send(QDBusMessage::createMethodCall(*name, objectPath, playerInterface, methodOf(command)));
}

bool MprisPlayers::seek(PlayerRole role, std::chrono::microseconds position)
{
    const auto name = player(role);
    if (!name)
        return false;
    const PlayerTrack& track = find(*name)->track;
    if (!track.canSeek || !track.hasTrack || track.trackId.empty())
        return false;
    auto message = QDBusMessage::createMethodCall(*name, objectPath, playerInterface, QStringLiteral("SetPosition"));
    message.setArguments({ QVariant::fromValue(QDBusObjectPath(QString::fromStdString(track.trackId))), qlonglong(position.count()) });
    // The player answers with Seeked, which moves the position here.
    return connection_->send(message);
}

bool MprisPlayers::setVolume(PlayerRole role, double volume)
{
    const auto name = player(role);
    if (!name || !find(*name)->track.volume)
        return false;
    auto message = QDBusMessage::createMethodCall(*name, objectPath, propertiesInterface, QStringLiteral("Set"));
    message.setArguments({ playerInterface, QStringLiteral("Volume"), QVariant::fromValue(QDBusVariant(std::clamp(volume, 0.0, 1.0))) });
    // The player tells the new volume with PropertiesChanged.
    return connection_->send(message);
}

bool MprisPlayers::raise(PlayerRole role)
{
    const auto name = player(role);
    return name && find(*name)->canRaise && raise(*name);
}

bool MprisPlayers::isPresent(const QString& busName) const
{
    return find(busName) != nullptr;
}

std::optional<QString> MprisPlayers::identity(const QString& busName) const
{
    const auto* player = find(busName);
    return player ? player->identity : std::nullopt;
}

std::optional<QString> MprisPlayers::desktopEntry(const QString& busName) const
{
    const auto* player = find(busName);
    return player ? player->desktopEntry : std::nullopt;
}

std::optional<std::int32_t> MprisPlayers::processIdentifier(const QString& busName) const
{
    const auto* player = find(busName);
    return player ? player->pid : std::nullopt;
}

bool MprisPlayers::raise(const QString& busName)
{
    return find(busName) && connection_->send(QDBusMessage::createMethodCall(busName, objectPath, rootInterface, QStringLiteral("Raise")));
}

} // namespace tovrinel
