/*
 * Sets up what the media benchmarks talk to: a session bus, two tagged tracks with covers, and an
 * mpv process that plays them. Everything happens in the constructor, on the first call of get(),
 * and each step needs the ones before it: mpv is given the bus address and the track files. The
 * first step that fails leaves its reason in problem_ and ends the setup, so callers check that
 * before they use the bus or the player. The processes started here run detached from their
 * QProcess objects and are ended by process id in the destructor.
 */
#include "bench/PlayerPeers.h"

#include "platform/mpris/MprisPlayers.h"

#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <csignal>

namespace tovrinel::bench {

namespace {
constexpr int coverSide = 1000;
}

QCoreApplication& application()
{
    if (auto* app = QCoreApplication::instance())
        return *app;
    // QApplication and QCoreApplication refer to argc and argv for as long as they live, hence the
    // statics.
    static int argc = 1;
    static char name[] = "tovrinel_bench";
    static char* argv[] = { name, nullptr };
    // Never destroyed: tearing Qt down among static destructors is not safe. Without a
    // display, what these benchmarks need works without a GUI.
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return *new QApplication(argc, argv);
    return *new QCoreApplication(argc, argv);
}

PlayerPeers& PlayerPeers::get()
{
    // Built on first use and shared by all later callers, so the slow setup is paid once; its
    // destructor runs at normal exit.
    static PlayerPeers peers;
    return peers;
}

PlayerPeers::PlayerPeers()
{
    // Comes before the bus and the processes, which rely on an application object for their
    // events.
    application();
    if (!dir_.isValid()) {
        problem_ = "no temporary directory";
        return;
    }
    // Evaluation stops at the first step that returns false, so problem_ keeps the reason of that
    // step and mpv is never started without its tracks.
    if (!connectToBus() || !makeTrack(QStringLiteral("a"), QStringLiteral("Bench Track"), 0) || !makeTrack(QStringLiteral("b"), QStringLiteral("Other Track"), 1) || !startMpv())
        return;
}

PlayerPeers::~PlayerPeers()
{
    // Only the processes started here, by their ids.
    if (mpvPid_ > 0)
        ::kill(pid_t(mpvPid_), SIGTERM);
    // Set only when connectToBus started a daemon; a session bus that was already there is left
    // running.
    if (busPid_ > 0)
        ::kill(pid_t(busPid_), SIGTERM);
}

bool PlayerPeers::connectToBus()
{
    // The variable alone is not enough, since it may name a bus that is gone; in that case a new
    // daemon is started as well.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected()) {
        bus_ = QDBusConnection::sessionBus();
        address_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        return true;
    }
    QProcess daemon;
    // With --fork the started process exits once the daemon runs in the background, so waiting for
    // it to finish means waiting until the bus is ready. The daemon then outlives this QProcess.
    daemon.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1") });
    if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
        problem_ = "cannot start a session bus (dbus-daemon); run inside tests/harness/with-desktop";
        return false;
    }
    const auto lines = daemon.readAllStandardOutput().split('\n');
    // The address is on the first line and the process id on the second; the newline after the id
    // adds an empty third entry.
    if (lines.size() < 2) {
        problem_ = "dbus-daemon did not tell its address";
        return false;
    }
    address_ = lines[0].trimmed();
    busPid_ = lines[1].trimmed().toLongLong();
    bus_ = QDBusConnection::connectToBus(QString::fromUtf8(address_), QStringLiteral("tovrinel-bench"));
    if (!bus_->isConnected()) {
        problem_ = "cannot connect to the bus daemon it started";
        return false;
    }
    return true;
}

bool PlayerPeers::makeTrack(const QString& folder, const QString& title, int pattern)
{
    QImage picture(coverSide, coverSide, QImage::Format_RGB32);
    for (int y = 0; y < coverSide; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // The two patterns make the covers differ between tracks. In pattern 0 the pixel at x =
        // 500, y = 250 gets red 127, green 63 and blue 14, the low byte of 500 ^ 250 = 270.
        for (int x = 0; x < coverSide; ++x)
            row[x] = pattern == 0 ? qRgb(x * 255 / coverSide, y * 255 / coverSide, (x ^ y) & 0xff) : qRgb((x * y) & 0xff, x * 255 / coverSide, 200);
    }
    QDir(dir_.path()).mkpath(folder);
    const auto coverFile = dir_.filePath(folder + QStringLiteral("/cover.jpg"));
    if (!picture.save(coverFile, "JPEG", 90)) {
        problem_ = "cannot write the cover picture";
        return false;
    }
    // Only the first track's JPEG bytes are kept, for benchmarks that decode a cover directly; the
    // second call leaves them alone.
    if (cover_.isEmpty()) {
        QFile file(coverFile);
        file.open(QIODevice::ReadOnly);
        cover_ = file.readAll();
    }
    // A 30 second tone is enough, as mpv loops it. The title and artist tags are what the player
    // then reports, and -y keeps ffmpeg from stopping to ask about an existing file.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-metadata"), QStringLiteral("title=") + title,
        QStringLiteral("-metadata"), QStringLiteral("artist=Bench Artist"), dir_.filePath(folder + QStringLiteral("/track.ogg")) });
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        problem_ = "cannot make the track (ffmpeg)";
        return false;
    }
    return true;
}

bool PlayerPeers::startMpv()
{
    QProcess mpv;
    auto environment = QProcessEnvironment::systemEnvironment();
    // A daemon started here is not named in this process's own environment, so mpv has to be told
    // its address.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address_));
    mpv.setProcessEnvironment(environment);
    mpv.setProgram(QStringLiteral("mpv"));
    // --no-config keeps the user's settings out, so the MPRIS plugin is loaded by its path.
    // Looping the file holds the first track until Next is called, and looping the playlist lets
    // Next lead from the second track back to the first.
    mpv.setArguments({ QStringLiteral("--no-config"), QStringLiteral("--script=/etc/mpv/scripts/mpris.so"), QStringLiteral("--no-video"),
        QStringLiteral("--ao=null"), QStringLiteral("--idle=no"), QStringLiteral("--no-terminal"), QStringLiteral("--loop-file=inf"),
        QStringLiteral("--loop-playlist=inf"), dir_.filePath(QStringLiteral("a/track.ogg")), dir_.filePath(QStringLiteral("b/track.ogg")) });
    mpv.setStandardOutputFile(QProcess::nullDevice());
    mpv.setStandardErrorFile(QProcess::nullDevice());
    // Detached, so mpv keeps running when this QProcess goes out of scope; the id is kept for the
    // destructor and for the check below.
    if (!mpv.startDetached(&mpvPid_)) {
        problem_ = "cannot start mpv";
        return false;
    }
    // Ready once its name is on the bus and it tells the cover of its track.
    MprisPlayers players(*bus_);
    const QDeadlineTimer margin(20000);
    while (!margin.hasExpired()) {
        // Replies from the bus are delivered here; without it the loop would sleep without players
        // learning anything.
        QCoreApplication::processEvents();
        const auto name = players.player(PlayerRole::music);
        const auto track = players.track(PlayerRole::music);
        // Another player may already be on a shared session bus, so the owner of the name must
        // have the process id of the mpv started here. The name is tested first, as it is
        // dereferenced next.
        if (name && bus_->interface()->servicePid(*name).value() == uint(mpvPid_) && track && !track->artUrl.empty()) {
            mpvName_ = *name;
            return true;
        }
        QThread::msleep(20);
    }
    problem_ = "mpv did not appear on the bus with its track (is mpv-mpris installed?)";
    return false;
}

// Sent without waiting for an answer, so the track has not necessarily changed on return. Needs a
// setup that succeeded, since bus_ and mpvName_ are filled in there.
void PlayerPeers::nextTrack()
{
    bus_->send(QDBusMessage::createMethodCall(mpvName_, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Next")));
}

} // namespace tovrinel::bench
