// A small MPRIS player for the platform tests: it owns the bus name it is given and
// describes one track as told on its command line. It can also misbehave as players do:
// answer late, never answer, leave the bus in the middle of a call, or send values of the
// wrong types. Every call it gets on the player's object is logged, and the log is read
// back through org.tovrinel.TestPlayer.Calls on /org/tovrinel/TestPlayer, which always
// answers.
//
//   tovrinel-test-player --bus-name NAME [--identity TEXT] [--desktop-entry ID] [--status Playing|Paused|Stopped]
//       [--title TEXT] [--title-file PATH] [--artist TEXT]... [--art-url URL] [--art-url-file PATH]
//       [--no-track] [--wrong-types]
//       [--delay-ms N] [--silent] [--exit-on-call] [--more-names N] [--length-us N]
//       [--position-us N] [--flood-new-properties N] [--flood-status N]
//
// It cannot seek; with --length-us its track has that length, with --position-us it tells
// that position. --title-file and --art-url-file read the title and the art's URL from a
// file (UTF-8), for texts longer than a command line takes.
//
// --more-names N also owns NAME.more1 to NAME.moreN on the same connection, all before NAME.
// --flood-new-properties N: right after answering its first reading of the player interface
// it sends N PropertiesChanged signals in one go, each with a property never named before
// and 2 KB of text. --flood-status N: as many signals that turn PlaybackStatus between Playing
// and Paused, ending on the status it was given. After a flood its title becomes
// "TITLE, flooded", so a listener knows when every signal of it has come.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <cstdlib>

namespace {

// Both paths are served by the one Player object. This one is the path a listener sees in the
// PropertiesChanged signals, so they seem to come from the same object that answers the reads.
const QString playerPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString controlPath = QStringLiteral("/org/tovrinel/TestPlayer");
const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// What the command line asked for, and also the player's running state: a playback call changes
// the status and a flood changes the title. For title and artUrl a null string means "not given"
// and leaves the key out of the metadata. The two optionals do the same for numbers, where 0 is a
// value that can be sent.
struct Behaviour {
    QString identity;
    QString desktopEntry;
    QString status;
    QString title;
    QStringList artists;
    QString artUrl;
    bool noTrack = false;
    bool wrongTypes = false;
    int delayMs = 0;
    bool silent = false;
    bool exitOnCall = false;
    std::optional<qlonglong> lengthUs;
    std::optional<qlonglong> positionUs;
    int floodNewProperties = 0;
    int floodStatus = 0;
};

// A virtual object receives whole messages instead of having Qt match them to slots. That is what
// lets it log calls it doesn't implement, hold back a reply or give none. Both registered paths
// end in handleMessage, which tells them apart by the message's path.
class Player : public QDBusVirtualObject {
public:
    explicit Player(Behaviour behaviour)
        : b_(std::move(behaviour))
    {
    }

    // Describes the player's interfaces by name alone, without their methods or properties. A
    // caller that builds its proxy from introspection learns only that they exist.
    QString introspect(const QString& path) const override
    {
        if (path == controlPath)
            return QStringLiteral("<interface name=\"org.tovrinel.TestPlayer\"><method name=\"Calls\"><arg type=\"as\" direction=\"out\"/></method></interface>");
        return QStringLiteral("<interface name=\"org.mpris.MediaPlayer2\"/><interface name=\"org.mpris.MediaPlayer2.Player\"/>");
    }

    // The order of the checks is the contract: introspection and the control path come before the
    // log and before the misbehaviour, so they get an answer even from a silent player and never
    // show up in the log themselves. It returns true on every path, because false would make Qt
    // send an error reply of its own, and a silent player would then have answered.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
            connection.send(message.createReply(QStringLiteral("<node>%1</node>").arg(introspect(message.path()))));
            return true;
        }
        // The member isn't looked at: whatever method is called on this path, the reply is the log
        // so far.
        if (message.path() == controlPath) {
            connection.send(message.createReply(QVariant(calls_)));
            return true;
        }
        // Logged before the player can exit or fall silent, and before the call is known to be
        // valid, so refused calls are in the log too. An entry reads like
        // "org.mpris.MediaPlayer2.Player.PlayPause".
        calls_.append(message.interface() + QLatin1Char('.') + message.member());
        // Ends the process on the spot, with no destructors and no return to the event loop, so
        // nothing further is sent for this call. The system closes the connection and the bus sees
        // the player leave.
        if (b_.exitOnCall)
            std::_Exit(0); // the caller is left without a reply
        if (b_.silent)
            return true;
        // Worked out at once even if the reply is to be late: a delayed reply carries the state at
        // the time of the call, and a status change is in force and signalled before the caller
        // hears back.
        const auto reply = answer(message, connection);
        // The timer leaves the event loop free, so further calls are taken while replies wait,
        // each on its own delay. Connection and reply are captured by value because the handler's
        // references are gone when the timer fires.
        if (b_.delayMs > 0)
            QTimer::singleShot(b_.delayMs, [connection, reply] { QDBusConnection(connection).send(reply); });
        else
            connection.send(reply);
        // Only a GetAll that names the player interface sets the flood off; one for the root
        // interface doesn't. A call without arguments gives an invalid variant here, whose text
        // matches no interface. The flag keeps the flood to one for the life of the process,
        // however often the properties are read again.
        if (!flooded_ && (b_.floodNewProperties > 0 || b_.floodStatus > 0) && message.member() == QLatin1String("GetAll") && message.arguments().value(0).toString() == playerInterface) {
            flooded_ = true;
            flood(connection);
        }
        return true;
    }

private:
    // Built anew on each call, so it follows changes to the title. Without a track the map is
    // empty and lacks even the track id.
    QVariantMap metadata() const
    {
        if (b_.noTrack)
            return {};
        QVariantMap m;
        m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/tovrinel/track/1"))));
        // The right keys with the wrong types: numbers for the title and the art's URL, and one
        // string where a list of artists belongs. Artists "A" and "B" become the single text "A &
        // B". The length is left out here even if one was given.
        if (b_.wrongTypes) {
            m.insert(QStringLiteral("xesam:title"), 42);
            m.insert(QStringLiteral("xesam:artist"), b_.artists.join(QStringLiteral(" & ")));
            m.insert(QStringLiteral("mpris:artUrl"), 7);
        } else {
            if (!b_.title.isNull())
                m.insert(QStringLiteral("xesam:title"), b_.title);
            if (!b_.artists.isEmpty())
                m.insert(QStringLiteral("xesam:artist"), b_.artists);
            if (!b_.artUrl.isNull())
                m.insert(QStringLiteral("mpris:artUrl"), b_.artUrl);
            // Sent as a signed 64-bit integer, the type MPRIS gives the length, since the optional
            // holds a qlonglong.
            if (b_.lengthUs)
                m.insert(QStringLiteral("mpris:length"), *b_.lengthUs);
        }
        return m;
    }

    // The one source for both GetAll and Get, so the two can't disagree. An unknown interface
    // gives an empty map: GetAll then succeeds with nothing in it, while Get ends in an
    // UnknownProperty error.
    QVariantMap properties(const QString& interface) const
    {
        if (interface == rootInterface) {
            QVariantMap root {
                { QStringLiteral("Identity"), b_.identity },
                { QStringLiteral("CanQuit"), false },
                { QStringLiteral("CanRaise"), true },
                { QStringLiteral("HasTrackList"), false },
                { QStringLiteral("SupportedUriSchemes"), QStringList() },
                { QStringLiteral("SupportedMimeTypes"), QStringList() },
            };
            if (!b_.desktopEntry.isEmpty())
                root.insert(QStringLiteral("DesktopEntry"), b_.desktopEntry);
            return root;
        }
        if (interface == playerInterface) {
            QVariantMap all {
                { QStringLiteral("PlaybackStatus"), b_.status },
                { QStringLiteral("Metadata"), metadata() },
                { QStringLiteral("CanControl"), true },
                { QStringLiteral("CanPlay"), true },
                { QStringLiteral("CanPause"), true },
                { QStringLiteral("CanGoNext"), true },
                { QStringLiteral("CanGoPrevious"), true },
                { QStringLiteral("CanSeek"), false },
            };
            // Present only when asked for, otherwise a Get for it is an error. The value stands
            // still: it doesn't advance while the status is Playing.
            if (b_.positionUs)
                all.insert(QStringLiteral("Position"), *b_.positionUs);
            return all;
        }
        return {};
    }

    // As a real player tells its listeners.
    static void changed(const QDBusConnection& connection, const QVariantMap& properties)
    {
        // PropertiesChanged takes the interface whose properties changed, the new values, and the
        // names of properties that changed without a value being sent. That last list is always
        // empty here, so listeners needn't read anything back.
        auto signal = QDBusMessage::createSignal(playerPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
        signal.setArguments({ playerInterface, properties, QStringList() });
        QDBusConnection(connection).send(signal);
    }

    void statusChanged(const QDBusConnection& connection) const
    {
        changed(connection, { { QStringLiteral("PlaybackStatus"), b_.status } });
    }

    // Sends everything within one call, without going back to the event loop, so no other call is
    // answered in between. The metadata signal must stay last: its new title is the listener's
    // mark that the flood is over.
    void flood(const QDBusConnection& connection)
    {
        const QString text(2048, QLatin1Char('p'));
        // The running number makes each name new, so a listener that keeps properties by name
        // would gain an entry of 2048 characters with every signal.
        for (int i = 0; i < b_.floodNewProperties; ++i)
            changed(connection, { { QStringLiteral("TovrinelFlood") + QString::number(i), text } });
        const QString other = b_.status == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing");
        // Counting down makes the last signal the odd i = 1, which carries the real status
        // whatever the count. With 4 signals and a status of Playing they go Paused, Playing,
        // Paused, Playing.
        for (int i = b_.floodStatus; i > 0; --i)
            changed(connection, { { QStringLiteral("PlaybackStatus"), i % 2 ? b_.status : other } });
        // Changed in the stored state and not just in the signal, so a later GetAll tells the same
        // title.
        b_.title += QStringLiteral(", flooded");
        changed(connection, { { QStringLiteral("Metadata"), metadata() } });
    }

    // Carries out the call and builds its reply, but leaves the sending to handleMessage, which
    // may delay it. Only the signal of a status change is sent from here.
    QDBusMessage answer(const QDBusMessage& message, const QDBusConnection& connection)
    {
        const auto args = message.arguments();
        const auto member = message.member();
        if (message.interface() == propertiesInterface) {
            if (member == QLatin1String("GetAll") && args.size() == 1)
                return message.createReply(QVariant(properties(args[0].toString())));
            // A property that properties() doesn't hold falls through to the error below, as do a
            // wrong number of arguments and any other member of this interface, such as Set. The
            // value is wrapped in a QDBusVariant because Get must return a D-Bus variant and not
            // the bare type.
            if (member == QLatin1String("Get") && args.size() == 2) {
                const auto all = properties(args[0].toString());
                if (all.contains(args[1].toString()))
                    return message.createReply(QVariant::fromValue(QDBusVariant(all.value(args[1].toString()))));
            }
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), member);
        }
        if (message.interface() == playerInterface) {
            // Kept so that a signal goes out only on a real change: Play while already Playing
            // sends none. PlayPause turns Stopped into Playing. Other members, such as Next,
            // change nothing but still get an empty success reply, so a test finds them in the
            // log.
            const auto before = b_.status;
            if (member == QLatin1String("PlayPause"))
                b_.status = b_.status == QLatin1String("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing");
            else if (member == QLatin1String("Play"))
                b_.status = QStringLiteral("Playing");
            else if (member == QLatin1String("Pause"))
                b_.status = QStringLiteral("Paused");
            else if (member == QLatin1String("Stop"))
                b_.status = QStringLiteral("Stopped");
            if (b_.status != before)
                statusChanged(connection);
            return message.createReply();
        }
        if (message.interface() == rootInterface && member == QLatin1String("Raise"))
            return message.createReply();
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
    }

    // The player's own copy, which playback calls and the flood alter.
    Behaviour b_;
    // In order of arrival and never cleared, so a test that reads it twice gets the earlier calls
    // again.
    QStringList calls_;
    bool flooded_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption busName(QStringLiteral("bus-name"), QString(), QStringLiteral("name"));
    const QCommandLineOption identity(QStringLiteral("identity"), QString(), QStringLiteral("text"), QStringLiteral("Test Player"));
    const QCommandLineOption desktopEntry(QStringLiteral("desktop-entry"), QString(), QStringLiteral("id"));
    const QCommandLineOption status(QStringLiteral("status"), QString(), QStringLiteral("status"), QStringLiteral("Playing"));
    const QCommandLineOption title(QStringLiteral("title"), QString(), QStringLiteral("text"));
    const QCommandLineOption titleFile(QStringLiteral("title-file"), QString(), QStringLiteral("path"));
    const QCommandLineOption artist(QStringLiteral("artist"), QString(), QStringLiteral("text"));
    const QCommandLineOption artUrl(QStringLiteral("art-url"), QString(), QStringLiteral("url"));
    const QCommandLineOption artUrlFile(QStringLiteral("art-url-file"), QString(), QStringLiteral("path"));
    const QCommandLineOption noTrack(QStringLiteral("no-track"));
    const QCommandLineOption wrongTypes(QStringLiteral("wrong-types"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QString(), QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption silent(QStringLiteral("silent"));
    const QCommandLineOption exitOnCall(QStringLiteral("exit-on-call"));
    const QCommandLineOption moreNames(QStringLiteral("more-names"), QString(), QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption length(QStringLiteral("length-us"), QString(), QStringLiteral("microseconds"));
    const QCommandLineOption position(QStringLiteral("position-us"), QString(), QStringLiteral("microseconds"));
    const QCommandLineOption floodNewProperties(QStringLiteral("flood-new-properties"), QString(), QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption floodStatus(QStringLiteral("flood-status"), QString(), QStringLiteral("count"), QStringLiteral("0"));
    parser.addOptions({ busName, identity, desktopEntry, status, title, titleFile, artist, artUrl, artUrlFile, noTrack, wrongTypes, delay, silent, exitOnCall, moreNames, length, position,
        floodNewProperties, floodStatus });
    // Ends the process itself on an unknown option, so a misspelt one can't pass unnoticed.
    parser.process(app);
    if (!parser.isSet(busName)) {
        std::fputs("tovrinel-test-player: --bus-name is required\n", stderr);
        return 2;
    }

    Behaviour b;
    b.identity = parser.value(identity);
    b.desktopEntry = parser.value(desktopEntry);
    b.status = parser.value(status);
    // Set only when given, which keeps the string null, and so the key out of the metadata, when
    // it wasn't.
    if (parser.isSet(title))
        b.title = parser.value(title);
    // Takes the whole file as it is: a newline at its end becomes part of the text. The callers
    // run it after the plain option, so a file wins over --title or --art-url when both are given.
    const auto fromFile = [&](const QCommandLineOption& option, QString& text) {
        QFile file(parser.value(option));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        text = QString::fromUtf8(file.readAll());
        return true;
    };
    if (parser.isSet(titleFile) && !fromFile(titleFile, b.title)) {
        std::fputs("tovrinel-test-player: cannot read the title file\n", stderr);
        return 2;
    }
    // Every --artist in the order given, or an empty list, for which metadata() leaves the artist
    // out.
    b.artists = parser.values(artist);
    if (parser.isSet(artUrl))
        b.artUrl = parser.value(artUrl);
    if (parser.isSet(artUrlFile) && !fromFile(artUrlFile, b.artUrl)) {
        std::fputs("tovrinel-test-player: cannot read the art URL file\n", stderr);
        return 2;
    }
    b.noTrack = parser.isSet(noTrack);
    b.wrongTypes = parser.isSet(wrongTypes);
    // Text that isn't a number becomes 0, which means no delay. The flood counts below behave
    // alike.
    b.delayMs = parser.value(delay).toInt();
    b.silent = parser.isSet(silent);
    b.exitOnCall = parser.isSet(exitOnCall);
    if (parser.isSet(length))
        b.lengthUs = parser.value(length).toLongLong();
    if (parser.isSet(position))
        b.positionUs = parser.value(position).toLongLong();
    b.floodNewProperties = parser.value(floodNewProperties).toInt();
    b.floodStatus = parser.value(floodStatus).toInt();

    auto bus = QDBusConnection::sessionBus();
    Player player(b);
    // The objects are registered before any name is requested, so a caller that finds the player
    // by name can't reach it while it has no objects.
    if (!bus.registerVirtualObject(playerPath, &player) || !bus.registerVirtualObject(controlPath, &player)) {
        std::fputs("tovrinel-test-player: cannot register its objects\n", stderr);
        return 1;
    }
    // Numbered from 1, so a count of 2 gives NAME.more1 and NAME.more2, and a count of 0 skips the
    // loop. One name that can't be had ends the player before it owns NAME.
    for (int i = 1; i <= parser.value(moreNames).toInt(); ++i) {
        if (!bus.registerService(parser.value(busName) + QStringLiteral(".more") + QString::number(i))) {
            std::fputs("tovrinel-test-player: a further bus name is taken\n", stderr);
            return 1;
        }
    }
    // The name last: once it is on the bus, the player answers.
    if (!bus.registerService(parser.value(busName))) {
        std::fputs("tovrinel-test-player: the bus name is taken\n", stderr);
        return 1;
    }
    return app.exec();
}
