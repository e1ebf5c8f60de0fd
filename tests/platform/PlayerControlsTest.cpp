// The music tab's controls beyond the transport buttons, against what the real players say
// themselves (playerctl): where the track is, advancing while playing, standing still while
// paused, moved by a seek, absent where a player tells no position or length; the volume;
// raising the player.
#include "core/ports/PlayerScripts.h"
#include "core/services/MediaService.h"
#include "core/support/StatusReply.h"
#include "platform/CombinedApplicationRegistry.h"
#include "platform/x11/X11ApplicationRegistry.h"
#include "tests/platform/FixtureDirectory.h"
#include "tests/platform/MprisPeers.h"
#include "tests/platform/NowPlayingStack.h"
#include "tests/platform/ScopedVariable.h"

#include <QDBusConnection>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>

using namespace tovrinel;
using namespace tovrinel::test;
namespace Scripts = tovrinel::PlayerScripts;

namespace {

const QString testPlayerName = QStringLiteral("org.mpris.MediaPlayer2.tovrinel_progress");

std::optional<MediaProgress> progress(NowPlayingStack& stack)
{
    const auto reply = stack.host.execute(Scripts::musicProgress);
    return MediaService::parseProgress(reply ? reply->stringValue : std::nullopt);
}

double playerPosition(const QString& busName) { return playerctl(busName, { QStringLiteral("position") }).trimmed().toDouble(); }

// Counts the messages one bus connection sends, as a bus monitor sees them, between two
// markers that connection sends itself: so the count waits for nothing but the markers.
class BusWindow {
public:
    explicit BusWindow(QDBusConnection connection)
        : connection_(std::move(connection))
    {
        monitor_.start(QStringLiteral("dbus-monitor"), { QStringLiteral("--session"), QStringLiteral("sender='%1'").arg(connection_.baseService()) });
        EXPECT_TRUE(monitor_.waitForStarted(10000));
        // Until the monitor prints a marker, it may not see everything yet.
        EXPECT_TRUE(processEventsUntil([&] {
            mark("Opened");
            return readUntil("Opened", nullptr);
        }));
    }
    ~BusWindow()
    {
        monitor_.kill();
        monitor_.waitForFinished(10000);
    }

    // The messages sent since the window opened.
    int close()
    {
        mark("Closed");
        int messages = 0;
        EXPECT_TRUE(processEventsUntil([&] { return readUntil("Closed", &messages); }));
        return messages;
    }

private:
    void mark(const char* member) { connection_.send(QDBusMessage::createSignal(QStringLiteral("/org/tovrinel/Test"), QStringLiteral("org.tovrinel.Test"), QString::fromLatin1(member))); }

    // Reads what the monitor printed up to the marker; the markers themselves do not count.
    bool readUntil(const char* marker, int* messages)
    {
        monitor_.waitForReadyRead(100);
        while (monitor_.canReadLine()) {
            const QByteArray line = monitor_.readLine();
            if (line.contains("interface=org.tovrinel.Test; member=" + QByteArray(marker)))
                return true;
            if (line.contains("interface=org.tovrinel.Test;"))
                continue;
            if (messages && line.contains(" sender=") && (line.startsWith("method call ") || line.startsWith("signal ") || line.startsWith("method return ") || line.startsWith("error ")))
                ++*messages;
        }
        return false;
    }

    QDBusConnection connection_;
    QProcess monitor_;
};

} // namespace

TEST(PlayerControls, MpvAdvancesWhilePlayingStandsStillWhilePausedAndSeeksToTheMiddle)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "five.ogg", QStringLiteral("Five Minutes"), std::nullopt, 300) });
    ASSERT_FALSE(mpv->busName().isEmpty());
    NowPlayingStack stack;
    ASSERT_TRUE(stack.settle());
    stack.host.execute(Scripts::followPositions); // as the island does while open

    // Playing: the island's position lies within what the player says just before and after.
    const auto inStep = [&] {
        const double before = playerPosition(mpv->busName());
        const auto shown = progress(stack);
        const double after = playerPosition(mpv->busName());
        return shown && shown->elapsed >= before - 1 && shown->elapsed <= after + 1;
    };
    const auto first = progress(stack);
    ASSERT_TRUE(first);
    EXPECT_DOUBLE_EQ(first->length, 300);
    EXPECT_TRUE(first->canSeek);
    EXPECT_TRUE(inStep());
    // It advances as the player does, with no question asked of the player.
    ASSERT_TRUE(processEventsUntil([&] { return playerPosition(mpv->busName()) > first->elapsed + 2; }));
    EXPECT_GT(progress(stack)->elapsed, first->elapsed + 1);
    EXPECT_TRUE(inStep());

    // A seek to the middle, as a click in the bar's middle sends it.
    ASSERT_TRUE(stack.host.execute(std::string(Scripts::musicSetPosition) + "150.000"));
    EXPECT_TRUE(processEventsUntil([&] { return playerPosition(mpv->busName()) >= 150; })) << playerPosition(mpv->busName());
    EXPECT_LT(playerPosition(mpv->busName()), 160);
    EXPECT_TRUE(processEventsUntil([&] { return progress(stack)->elapsed >= 150; })) << "the Seeked signal moves the island's position";
    EXPECT_TRUE(inStep());

    // Closed, the island does not follow; opened again, it reads where the player went meanwhile.
    stack.host.execute(Scripts::ignorePositions);
    playerctl(mpv->busName(), { QStringLiteral("position"), QStringLiteral("200") });
    ASSERT_TRUE(processEventsUntil([&] { return playerPosition(mpv->busName()) >= 200; }));
    stack.host.execute(Scripts::followPositions);
    EXPECT_TRUE(processEventsUntil([&] { return progress(stack)->elapsed >= 200; }));
    EXPECT_TRUE(inStep());

    // Paused: where the player stopped, and still there.
    stack.host.execute(Scripts::musicPlayPause);
    ASSERT_TRUE(processEventsUntil([&] { return playerctl(mpv->busName(), { QStringLiteral("status") }).trimmed() == QStringLiteral("Paused"); }));
    // mpv tells its listeners a moment after it answers playerctl.
    ASSERT_TRUE(processEventsUntil([&] { return !MediaService::parse(stack.status(PlayerRole::music))->isPlaying; }));
    const auto paused = stack.host.execute(Scripts::musicProgress)->stringValue;
    const double stopped = playerPosition(mpv->busName());
    EXPECT_NEAR(MediaService::parseProgress(paused)->elapsed, stopped, 0.5);
    EXPECT_EQ(stack.host.execute(Scripts::musicProgress)->stringValue, paused);
}

TEST(PlayerControls, APlayerWithoutPositionOrLengthShowsNoneAndOneThatCannotSeekTakesNoSeek)
{
    const struct {
        const char* name;
        QStringList options;
        bool shown;
    } cases[] = {
        { "no length", { QStringLiteral("--position-us"), QStringLiteral("5000000") }, false },
        { "no position", { QStringLiteral("--length-us"), QStringLiteral("300000000") }, false },
        { "cannot seek", { QStringLiteral("--length-us"), QStringLiteral("300000000"), QStringLiteral("--position-us"), QStringLiteral("5000000") }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto player = startTestPlayer(testPlayerName, QStringList { QStringLiteral("--title"), QStringLiteral("Song"), QStringLiteral("--status"), QStringLiteral("Paused") } + c.options);
        NowPlayingStack stack;
        ASSERT_TRUE(stack.settle());
        const auto shown = progress(stack);
        ASSERT_EQ(shown.has_value(), c.shown);
        if (shown) {
            EXPECT_DOUBLE_EQ(shown->elapsed, 5);
            EXPECT_FALSE(shown->canSeek);
        }
        EXPECT_FALSE(stack.host.execute(std::string(Scripts::musicSetPosition) + "150.000"));
        stack.settle();
        EXPECT_FALSE(testPlayerCalls(testPlayerName).contains(QStringLiteral("org.mpris.MediaPlayer2.Player.SetPosition")));
    }
}

TEST(PlayerControls, ActivateRaisesAPlayerThatCanBeRaisedOnly)
{
    const auto player = startTestPlayer(testPlayerName, { QStringLiteral("--title"), QStringLiteral("Song") });
    NowPlayingStack stack;
    ASSERT_TRUE(stack.settle());
    EXPECT_TRUE(stack.host.execute(Scripts::musicActivate));
    EXPECT_TRUE(processEventsUntil([&] { return testPlayerCalls(testPlayerName).contains(QStringLiteral("org.mpris.MediaPlayer2.Raise")); }));
    player->stop();

    // mpv without a window says it cannot be raised.
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "one.ogg", QStringLiteral("One"), std::nullopt) });
    ASSERT_TRUE(stack.settle());
    EXPECT_FALSE(stack.host.execute(Scripts::musicActivate));
}

TEST(PlayerControls, APlayingTrackCostsNoBusMessageInFourSecondsOfRefreshes)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "five.ogg", QStringLiteral("Five Minutes"), std::nullopt, 300) });
    NowPlayingStack stack;
    ASSERT_TRUE(stack.settle());
    ASSERT_TRUE(progress(stack));
    stack.host.execute(Scripts::followPositions);
    ASSERT_TRUE(stack.settle());

    BusWindow window(QDBusConnection::sessionBus());
    // Refreshes as the open island makes them, for four seconds of the player's own time.
    const double start = playerPosition(mpv->busName());
    double last = 0;
    processEventsUntil([&] {
        const auto media = stack.snapshotNow();
        last = media.progress ? media.progress->elapsed : 0;
        return playerPosition(mpv->busName()) >= start + 4;
    });
    EXPECT_GE(last, start + 3) << "the position moved on meanwhile";
    EXPECT_EQ(window.close(), 0);
}

TEST(PlayerControls, TheVolumeOfMpvGoesDownAndUp)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "one.ogg", QStringLiteral("One"), std::nullopt) });
    NowPlayingStack stack;
    ASSERT_TRUE(stack.settle());
    const auto volume = [&] { return MediaService::parseVolume(stack.host.execute(Scripts::musicVolume)->stringValue); };
    const auto playersVolume = [&] { return playerctl(mpv->busName(), { QStringLiteral("volume") }).trimmed().toDouble(); };
    ASSERT_EQ(volume(), 100);
    for (const double to : { 95.0, 90.0, 95.0 }) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(stack.host.execute(std::string(Scripts::musicSetVolume) + StatusReply::encodeNumber(to)));
        EXPECT_TRUE(processEventsUntil([&] { return std::abs(playersVolume() - to / 100) < 0.001; })) << playersVolume();
        EXPECT_TRUE(processEventsUntil([&] { return volume() && std::abs(*volume() - to) < 0.1; })) << "told back by PropertiesChanged";
    }
    // Out of range, it is no volume.
    EXPECT_FALSE(stack.host.execute(std::string(Scripts::musicSetVolume) + "150.000"));
}

TEST(PlayerControls, WithMpvAndAudaciousTheNameClickChoosesThePlayerAndTheChoiceHoldsWhileItRuns)
{
    FixtureDirectory dir;
    const auto mpv = startMpv({ makeTrack(dir.path() / "mpv.ogg", QStringLiteral("Song In Mpv"), std::nullopt, 300) });
    const auto audacious = startAudacious(dir.path() / "home", { makeTrack(dir.path() / "audacious.ogg", QStringLiteral("Song In Audacious"), std::nullopt, 300) });
    ASSERT_FALSE(audacious->busName().isEmpty());
    NowPlayingStack stack;
    const auto shown = [&] {
        const auto media = stack.snapshot();
        return media.playerName + ": " + media.title;
    };
    // Both play: the first by name.
    EXPECT_TRUE(processEventsUntil([&] { return shown() == "Audacious: Song In Audacious"; })) << shown();

    stack.host.execute(Scripts::musicNextPlayer);
    EXPECT_EQ(shown(), "mpv: Song In Mpv");
    // The buttons drive the shown player, and the choice holds though a playing one would come first.
    stack.host.execute(Scripts::musicPlayPause);
    EXPECT_TRUE(processEventsUntil([&] { return playerctl(mpv->busName(), { QStringLiteral("status") }).trimmed() == QStringLiteral("Paused"); }));
    EXPECT_EQ(playerctl(audacious->busName(), { QStringLiteral("status") }).trimmed(), QStringLiteral("Playing"));
    EXPECT_EQ(shown(), "mpv: Song In Mpv");

    // Round again.
    stack.host.execute(Scripts::musicNextPlayer);
    EXPECT_EQ(shown(), "Audacious: Song In Audacious");
    stack.host.execute(Scripts::musicNextPlayer);
    EXPECT_EQ(shown(), "mpv: Song In Mpv");

    // Once the chosen one ends, precedence decides again.
    mpv->stop();
    EXPECT_EQ(shown(), "Audacious: Song In Audacious");
    const auto progress = MediaService::parseProgress(stack.host.execute(Scripts::musicProgress)->stringValue);
    ASSERT_TRUE(progress);
    EXPECT_DOUBLE_EQ(progress->length, 300);
    EXPECT_NEAR(progress->elapsed, playerPosition(audacious->busName()), 1);
}

TEST(PlayerControls, MpvsNameComesWithTheIconOfItsDesktopEntry)
{
    qtTestApplication(); // icons are drawn with Qt Gui
    const struct {
        bool hasEntry; // whether the desktop has the entry mpv names, mpv.desktop
    } cases[] = { { true }, { false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hasEntry);
        FixtureDirectory dir;
        dir.write("share/icons/hicolor/index.theme", "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        QImage green(48, 48, QImage::Format_ARGB32);
        green.fill(QColor(0, 255, 0));
        ASSERT_TRUE(green.save(QString::fromStdString((dir.folder("share/icons/hicolor/48x48/apps") / "mpv.png").string())));
        if (c.hasEntry)
            dir.write("share/applications/mpv.desktop", "[Desktop Entry]\nType=Application\nName=mpv Media Player\nIcon=mpv\n");
        ScopedVariable dirs("XDG_DATA_DIRS", (dir.path() / "share").c_str()), home("HOME", dir.path().c_str()), dataHome("XDG_DATA_HOME", nullptr);
        const auto mpv = startMpv({ makeTrack(dir.path() / "one.ogg", QStringLiteral("One"), std::nullopt) });
        NowPlayingStack stack;
        // The island's registry: its icons for 36 points are 72 pixels, as at twice the scale.
        X11ApplicationRegistry windows(72, { dir.folder("share/applications") });
        CombinedApplicationRegistry registry({ windows, stack.registry });
        MediaService media(registry, stack.host, stack.images);
        stack.settle();
        ASSERT_EQ(media.snapshot().playerName, "mpv");
        ASSERT_EQ(stack.host.execute(PlayerScripts::musicPlayerEntry)->stringValue, "mpv");
        // Decoded away from the main thread, then there at a later refresh: until a refresh
        // leaves nothing on its way.
        ImagePtr icon;
        EXPECT_TRUE(processEventsUntil([&] {
            icon = media.snapshot().playerIcon;
            return windows.iconsDecoded();
        }));
        ASSERT_EQ(icon != nullptr, c.hasEntry);
        if (!icon)
            continue;
        EXPECT_EQ(icon->width, 24) << "12 points at twice the scale";
        EXPECT_EQ(icon->height, 24);
        EXPECT_EQ(icon->pixels[12 * 24 + 12], 0xff00ff00u);
    }
}
