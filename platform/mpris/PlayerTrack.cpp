#include "platform/mpris/PlayerTrack.h"

#include "platform/Diagnostics.h"
#include "platform/mpris/ArtUrl.h"
#include "platform/mpris/PropertyMap.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace tovrinel {

namespace {

// Nested containers arrive still marshalled; only read them when their signature is the
// one asked for, since demarshalling anything else goes wrong.
template <class T>
std::optional<T> marshalled(const QVariant& value, const char* signature)
{
    if (value.metaType() == QMetaType::fromType<T>())
        return value.value<T>();
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String(signature))
        return std::nullopt;
    return qdbus_cast<T>(argument);
}

std::string text(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString().toStdString() : std::string();
}

// Not kept when no reader would take it: a data: URL of tens of megabytes stays with no one,
// and is refused before it is copied again, since none of its characters is shorter in UTF-8.
std::string artUrlOf(const QVariant& value, const std::string& title)
{
    const auto refused = [&title](qsizetype size) {
        Diagnostics::report(mprisLog, "cover", [&] {
            return QStringLiteral("cover of \"%1\" not read: its URL of at least %2 bytes is past the %3 byte budget")
                .arg(Diagnostics::outside(title)).arg(size).arg(ArtUrl::maxDataUrlBytes);
        });
        return std::string();
    };
    if (value.metaType() != QMetaType::fromType<QString>())
        return {};
    const QString url = value.toString(); // shared with the variant, not copied
    if (std::size_t(url.size()) > ArtUrl::maxDataUrlBytes)
        return refused(url.size());
    std::string bytes = url.toStdString();
    return bytes.size() > ArtUrl::maxDataUrlBytes ? refused(qsizetype(bytes.size())) : bytes;
}

std::string artists(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QString>())
        return value.toString().toStdString();
    if (const auto names = marshalled<QStringList>(value, "as"))
        return names->join(QStringLiteral(", ")).toStdString();
    return {};
}

PlayerTrack::State stateOf(const QVariant& value)
{
    const auto status = value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
    if (status == QLatin1String("Playing"))
        return PlayerTrack::State::playing;
    if (status == QLatin1String("Stopped"))
        return PlayerTrack::State::stopped;
    // Paused, or a status this reader does not know: there may be a track, it does not play.
    return PlayerTrack::State::paused;
}

const QString noTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

QString trackIdOf(const QVariantMap& metadata)
{
    const auto id = metadata.value(QStringLiteral("mpris:trackid"));
    if (id.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return id.value<QDBusObjectPath>().path();
    return id.metaType() == QMetaType::fromType<QString>() ? id.toString() : QString();
}

bool isTrack(const QVariantMap& metadata)
{
    return !metadata.isEmpty() && trackIdOf(metadata) != noTrack;
}

// Microseconds as any integer type a player sends them in.
std::optional<std::int64_t> integer(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong:
        if (value.toULongLong() <= std::uint64_t(INT64_MAX))
            return std::int64_t(value.toULongLong());
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<std::chrono::microseconds> lengthOf(const QVariant& value)
{
    const auto micros = integer(value);
    if (!micros || *micros <= 0)
        return std::nullopt;
    return std::chrono::microseconds(*micros);
}

// The rate the player says it plays at; anything unusable counts as the normal one.
double rateOf(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<double>())
        return 1;
    const double rate = value.toDouble();
    return rate > 0 && rate <= 1000 ? rate : 1;
}

std::optional<double> volumeOf(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<double>() || !(value.toDouble() >= 0))
        return std::nullopt;
    return std::min(value.toDouble(), 1.0);
}

} // namespace

PlayerTrack PlayerTrack::fromProperties(const QVariantMap& properties, Instant now)
{
    PlayerTrack track;
    track.state = stateOf(properties.value(QStringLiteral("PlaybackStatus")));
    QVariantMap rest = properties;
    rest.remove(QStringLiteral("PlaybackStatus"));
    track.apply(rest, now);
    if (const auto position = integer(properties.value(QStringLiteral("Position"))); position && track.hasTrack)
        track.setPosition(std::chrono::microseconds(*position), now);
    return track;
}

void PlayerTrack::apply(const QVariantMap& changed, Instant now)
{
    // From here on the position moves as the new state and rate say.
    if (position_)
        setPosition(*positionAt(now), now);
    if (const auto status = changed.find(QStringLiteral("PlaybackStatus")); status != changed.end())
        state = stateOf(*status);
    if (const auto rate = changed.find(QStringLiteral("Rate")); rate != changed.end())
        rate_ = rateOf(*rate);
    if (const auto seekable = changed.find(QStringLiteral("CanSeek")); seekable != changed.end())
        canSeek = seekable->metaType() == QMetaType::fromType<bool>() && seekable->toBool();
    if (const auto level = changed.find(QStringLiteral("Volume")); level != changed.end())
        volume = volumeOf(*level);
    const auto found = changed.find(QStringLiteral("Metadata"));
    if (found == changed.end())
        return;
    auto& track = *this;
    const auto read = readProperties(*found, { QLatin1String("mpris:trackid"), QLatin1String("xesam:url"), QLatin1String("xesam:title"),
                                                   QLatin1String("xesam:artist"), QLatin1String("mpris:artUrl"), QLatin1String("mpris:length") });
    if (!read) {
        Diagnostics::report(mprisLog, "metadata", [&] {
            const auto signature = found->metaType() == QMetaType::fromType<QDBusArgument>() ? found->value<QDBusArgument>().currentSignature() : QString::fromLatin1(found->typeName());
            return QStringLiteral("a player's Metadata is \"%1\", not a{sv}: taken as no track").arg(Diagnostics::outside(signature));
        });
    }
    const auto metadata = read.value_or(QVariantMap());
    const std::string id = trackIdOf(metadata).toStdString();
    // Another track starts where its player says, not where the last one was. Some players
    // keep one id for every track, so its address and title tell tracks apart too.
    const std::string url = text(metadata.value(QStringLiteral("xesam:url")));
    const std::string title = text(metadata.value(QStringLiteral("xesam:title")));
    if (id != track.trackId || url != url_ || title != track.title || !isTrack(metadata)) {
        position_.reset();
        ++number_;
    }
    url_ = url;
    track.hasTrack = isTrack(metadata);
    track.title.clear();
    track.artist.clear();
    track.artUrl.clear();
    track.trackId.clear();
    track.length.reset();
    if (!track.hasTrack)
        return;
    track.title = text(metadata.value(QStringLiteral("xesam:title")));
    track.artist = artists(metadata.value(QStringLiteral("xesam:artist")));
    track.artUrl = artUrlOf(metadata.value(QStringLiteral("mpris:artUrl")), track.title);
    track.trackId = id;
    track.length = lengthOf(metadata.value(QStringLiteral("mpris:length")));
}

void PlayerTrack::setPosition(std::chrono::microseconds position, Instant at)
{
    // Within a century, so that moving it on never overflows.
    constexpr std::chrono::microseconds longest = std::chrono::hours(24 * 365 * 100);
    position_ = std::clamp(position, std::chrono::microseconds(0), longest);
    positionTime_ = at;
}

std::optional<std::chrono::microseconds> PlayerTrack::positionAt(Instant now) const
{
    if (!position_)
        return std::nullopt;
    auto position = *position_;
    if (state == State::playing && now > positionTime_) {
        const auto moved = std::chrono::duration<double, std::micro>(now - positionTime_) * rate_;
        position += std::chrono::duration_cast<std::chrono::microseconds>(moved);
    }
    return length ? std::min(position, *length) : position;
}

} // namespace tovrinel
