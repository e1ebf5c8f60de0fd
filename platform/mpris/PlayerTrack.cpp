#include "platform/mpris/PlayerTrack.h"

#include "platform/Diagnostics.h"
#include "platform/mpris/ArtUrl.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QStringList>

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

bool isTrack(const QVariantMap& metadata)
{
    if (metadata.isEmpty())
        return false;
    const auto id = metadata.value(QStringLiteral("mpris:trackid"));
    const auto path = id.metaType() == QMetaType::fromType<QDBusObjectPath>() ? id.value<QDBusObjectPath>().path() : id.toString();
    return path != QLatin1String("/org/mpris/MediaPlayer2/TrackList/NoTrack");
}

} // namespace

PlayerTrack PlayerTrack::fromProperties(const QVariantMap& properties)
{
    PlayerTrack track;
    track.state = stateOf(properties.value(QStringLiteral("PlaybackStatus")));
    track.apply({ { QStringLiteral("Metadata"), properties.value(QStringLiteral("Metadata")) } });
    return track;
}

void PlayerTrack::apply(const QVariantMap& changed)
{
    if (const auto status = changed.find(QStringLiteral("PlaybackStatus")); status != changed.end())
        state = stateOf(*status);
    const auto found = changed.find(QStringLiteral("Metadata"));
    if (found == changed.end())
        return;
    auto& track = *this;
    const auto read = marshalled<QVariantMap>(*found, "a{sv}");
    if (!read) {
        Diagnostics::report(mprisLog, "metadata", [&] {
            const auto signature = found->metaType() == QMetaType::fromType<QDBusArgument>() ? found->value<QDBusArgument>().currentSignature() : QString::fromLatin1(found->typeName());
            return QStringLiteral("a player's Metadata is \"%1\", not a{sv}: taken as no track").arg(Diagnostics::outside(signature));
        });
    }
    const auto metadata = read.value_or(QVariantMap());
    track.hasTrack = isTrack(metadata);
    track.title.clear();
    track.artist.clear();
    track.artUrl.clear();
    if (!track.hasTrack)
        return;
    track.title = text(metadata.value(QStringLiteral("xesam:title")));
    track.artist = artists(metadata.value(QStringLiteral("xesam:artist")));
    track.artUrl = text(metadata.value(QStringLiteral("mpris:artUrl")));
    // Not kept when no reader would take it: a data: URL of tens of megabytes stays with no one.
    if (track.artUrl.size() > ArtUrl::maxDataUrlBytes) {
        Diagnostics::report(mprisLog, "cover", [&] {
            return QStringLiteral("cover of \"%1\" not read: its URL of %2 bytes is past the %3 byte budget")
                .arg(Diagnostics::outside(track.title)).arg(track.artUrl.size()).arg(ArtUrl::maxDataUrlBytes);
        });
        track.artUrl.clear();
    }
}

} // namespace tovrinel
