// A player's properties as QtDBus hands them over, built from the input: every D-Bus type
// that may stand in a{sv} (strings, object paths, signatures, integers of each width,
// booleans, doubles, byte arrays, string lists, variants, lists and maps, nested), under the
// keys MPRIS uses and others. What the reader takes from them is valid UTF-8, and a
// properties map without a track gives no texts.
//
// Containers that QtDBus leaves marshalled (QDBusArgument) exist only in a message read
// from a bus, so they are not made here; the platform tests cover them with real players.
#include "fuzz/support/FuzzInput.h"
#include "platform/mpris/PlayerTrack.h"

#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>

#include <cstring>

using namespace tovrinel;

namespace {

class Builder {
public:
    explicit Builder(std::string_view input) : input_(input) {}

    QVariantMap map(int depth)
    {
        QVariantMap result;
        const int count = byte() % 8;
        for (int i = 0; i < count && !input_.empty(); ++i) {
            const QString key = this->key();
            result.insert(key, value(depth + 1));
        }
        return result;
    }

private:
    unsigned byte()
    {
        if (input_.empty())
            return 0;
        const auto b = static_cast<unsigned char>(input_.front());
        input_.remove_prefix(1);
        return b;
    }

    QByteArray bytes()
    {
        const auto length = std::min<std::size_t>(byte(), input_.size());
        QByteArray out(input_.data(), qsizetype(length));
        input_.remove_prefix(length);
        return out;
    }

    template <class T>
    T number()
    {
        T out {};
        const auto length = std::min(sizeof out, input_.size());
        std::memcpy(&out, input_.data(), length);
        input_.remove_prefix(length);
        return out;
    }

    QString key()
    {
        static const char* const known[] = {
            "PlaybackStatus", "Metadata", "mpris:trackid", "xesam:title", "xesam:artist", "mpris:artUrl",
            "xesam:album", "mpris:length", "Rate", "Volume",
        };
        const unsigned choice = byte();
        if (choice < std::size(known) * 20)
            return QString::fromLatin1(known[choice % std::size(known)]);
        return QString::fromUtf8(bytes());
    }

    QVariant value(int depth)
    {
        const unsigned tag = byte() % 17;
        if (depth > 6 && tag >= 14)
            return QVariant();
        switch (tag) {
        case 0: return QString::fromUtf8(bytes());
        case 1: return QVariant::fromValue(QDBusObjectPath(QString::fromUtf8(bytes())));
        case 2: return QVariant::fromValue(QDBusSignature(QString::fromUtf8(bytes())));
        case 3: return QVariant::fromValue(number<qlonglong>());
        case 4: return QVariant::fromValue(number<qulonglong>());
        case 5: return QVariant::fromValue(number<int>());
        case 6: return QVariant::fromValue(number<uint>());
        case 7: return QVariant::fromValue(number<short>());
        case 8: return QVariant::fromValue(number<ushort>());
        case 9: return QVariant::fromValue(number<uchar>());
        case 10: return QVariant::fromValue(bool(byte() & 1));
        case 11: return QVariant::fromValue(number<double>());
        case 12: return bytes();
        case 13: {
            QStringList list;
            for (unsigned n = byte() % 6; n > 0; --n)
                list << QString::fromUtf8(bytes());
            return list;
        }
        case 14: return QVariant::fromValue(QDBusVariant(value(depth + 1)));
        case 15: {
            QVariantList list;
            for (unsigned n = byte() % 6; n > 0; --n)
                list << value(depth + 1);
            return list;
        }
        default: return map(depth + 1);
        }
    }

    std::string_view input_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto properties = Builder(fuzz::text(data, size)).map(0);
    const auto track = PlayerTrack::fromProperties(properties, {});
    if (const auto position = track.positionAt(std::chrono::steady_clock::time_point(std::chrono::hours(1))))
        FUZZ_CHECK(position->count() >= 0 && (!track.length || *position <= *track.length));
    FUZZ_CHECK(fuzz::isValidUtf8(track.title) && fuzz::isValidUtf8(track.artist) && fuzz::isValidUtf8(track.artUrl));
    if (!track.hasTrack)
        FUZZ_CHECK(track.title.empty() && track.artist.empty() && track.artUrl.empty());
    return 0;
}
