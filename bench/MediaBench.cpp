// One now-playing refresh against a real player: mpv with its MPRIS plugin, playing a track
// whose cover is a 1000 × 1000 JPEG file beside it, as the music tab shows it (52 points at
// scale 2). The bench starts its own peers: the session bus it finds (make bench runs it in
// a private desktop) or else a bus daemon of its own, and its own mpv. When one of them
// cannot be started, the benchmarks that need it are skipped with the reason.
#include "core/MediaService.h"
#include "platform/MprisPlayerRegistry.h"
#include "platform/MprisPlayers.h"
#include "platform/PlayerScriptHost.h"
#include "platform/QtImageDecoder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

using namespace tovrinel;

namespace {

constexpr int coverSide = 1000;
constexpr int drawnSide = 104;

QCoreApplication& application()
{
    if (auto* app = QCoreApplication::instance())
        return *app;
    static int argc = 1;
    static char name[] = "tovrinel_bench";
    static char* argv[] = { name, nullptr };
    // Never destroyed: tearing Qt down among static destructors is not safe. Without a
    // display, what these benchmarks need works without a GUI.
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return *new QApplication(argc, argv);
    return *new QCoreApplication(argc, argv);
}

// The peers, started once for the whole bench program and ended when it exits.
class Peers {
public:
    static Peers& get()
    {
        static Peers peers;
        return peers;
    }

    ~Peers()
    {
        // Only the processes started here, by their ids.
        if (mpvPid_ > 0)
            ::kill(pid_t(mpvPid_), SIGTERM);
        if (busPid_ > 0)
            ::kill(pid_t(busPid_), SIGTERM);
    }

    // Why the peers are not there; empty when they are.
    const std::string& problem() const { return problem_; }
    QDBusConnection& bus() { return *bus_; }
    const QByteArray& cover() const { return cover_; }

private:
    Peers()
    {
        application();
        if (!dir_.isValid()) {
            problem_ = "no temporary directory";
            return;
        }
        if (!connectToBus() || !makeTrack() || !startMpv())
            return;
    }

    bool connectToBus()
    {
        if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && QDBusConnection::sessionBus().isConnected()) {
            bus_ = QDBusConnection::sessionBus();
            address_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
            return true;
        }
        QProcess daemon;
        daemon.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1") });
        if (!daemon.waitForFinished(10000) || daemon.exitCode() != 0) {
            problem_ = "cannot start a session bus (dbus-daemon); run inside tests/harness/with-desktop";
            return false;
        }
        const auto lines = daemon.readAllStandardOutput().split('\n');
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

    bool makeTrack()
    {
        QImage picture(coverSide, coverSide, QImage::Format_RGB32);
        for (int y = 0; y < coverSide; ++y) {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < coverSide; ++x)
                row[x] = qRgb(x * 255 / coverSide, y * 255 / coverSide, (x ^ y) & 0xff);
        }
        const auto coverFile = dir_.filePath(QStringLiteral("cover.jpg"));
        if (!picture.save(coverFile, "JPEG", 90)) {
            problem_ = "cannot write the cover picture";
            return false;
        }
        QFile file(coverFile);
        file.open(QIODevice::ReadOnly);
        cover_ = file.readAll();
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-metadata"), QStringLiteral("title=Bench Track"),
            QStringLiteral("-metadata"), QStringLiteral("artist=Bench Artist"), dir_.filePath(QStringLiteral("track.ogg")) });
        if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            problem_ = "cannot make the track (ffmpeg)";
            return false;
        }
        return true;
    }

    bool startMpv()
    {
        QProcess mpv;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address_));
        mpv.setProcessEnvironment(environment);
        mpv.setProgram(QStringLiteral("mpv"));
        mpv.setArguments({ QStringLiteral("--no-config"), QStringLiteral("--script=/etc/mpv/scripts/mpris.so"), QStringLiteral("--no-video"),
            QStringLiteral("--ao=null"), QStringLiteral("--idle=no"), QStringLiteral("--no-terminal"), QStringLiteral("--loop-file=inf"),
            dir_.filePath(QStringLiteral("track.ogg")) });
        mpv.setStandardOutputFile(QProcess::nullDevice());
        mpv.setStandardErrorFile(QProcess::nullDevice());
        if (!mpv.startDetached(&mpvPid_)) {
            problem_ = "cannot start mpv";
            return false;
        }
        // Ready once its name is on the bus and it tells the cover of its track.
        MprisPlayers players(*bus_);
        const QDeadlineTimer margin(20000);
        while (!margin.hasExpired()) {
            QCoreApplication::processEvents();
            const auto name = players.player(PlayerRole::music);
            const auto track = players.track(PlayerRole::music);
            if (name && bus_->interface()->servicePid(*name).value() == uint(mpvPid_) && track && !track->artUrl.empty())
                return true;
            QThread::msleep(20);
        }
        problem_ = "mpv did not appear on the bus with its track (is mpv-mpris installed?)";
        return false;
    }

    QTemporaryDir dir_;
    std::optional<QDBusConnection> bus_;
    QByteArray address_;
    QByteArray cover_;
    qint64 busPid_ = 0;
    qint64 mpvPid_ = 0;
    std::string problem_;
};

// The island's now-playing parts, wired as the application wires them.
struct NowPlaying {
    explicit NowPlaying(QDBusConnection& bus)
        : players(bus)
    {
    }
    MprisPlayers players;
    MprisPlayerRegistry registry { players };
    PlayerScriptHost host { players };
    QtImageDecoder images { drawnSide };
    MediaService media { registry, host, images };
};

} // namespace

// Runs refresh once per iteration, each in a turn of the event loop of its own as in the
// island; the turns themselves are not timed.
template <class Refresh>
void eachRefresh(benchmark::State& state, Refresh refresh)
{
    auto& peers = Peers::get();
    if (!peers.problem().empty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    NowPlaying now(peers.bus());
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!refresh(now)) {
            state.SkipWithError("the refresh did not give what the player has");
            break;
        }
    }
}

static void MediaSnapshotWithMpvAndCover(benchmark::State& state)
{
    eachRefresh(state, [](NowPlaying& now) {
        const auto media = now.media.snapshot();
        benchmark::DoNotOptimize(media);
        return media.artwork && media.artwork->width == drawnSide;
    });
}
BENCHMARK(MediaSnapshotWithMpvAndCover)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Its bus part alone: one listing of the players, which each refresh makes.
static void MprisPlayerRegistryListing(benchmark::State& state)
{
    eachRefresh(state, [](NowPlaying& now) {
        const auto apps = now.registry.runningApplications();
        benchmark::DoNotOptimize(apps);
        return apps.size() == 1;
    });
}
BENCHMARK(MprisPlayerRegistryListing)->Unit(benchmark::kMillisecond);

// Its largest part: decoding the 1000 × 1000 cover at the drawn size.
static void DecodeCoverAtDrawnSize(benchmark::State& state)
{
    auto& peers = Peers::get();
    if (peers.cover().isEmpty()) {
        state.SkipWithError(peers.problem().c_str());
        return;
    }
    QtImageDecoder decoder(drawnSide);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(peers.cover().constData());
    const std::span<const std::uint8_t> cover(bytes, std::size_t(peers.cover().size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(decoder.decode(cover));
}
BENCHMARK(DecodeCoverAtDrawnSize)->Unit(benchmark::kMillisecond);
