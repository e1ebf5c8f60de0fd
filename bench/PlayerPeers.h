#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QTemporaryDir>

#include <optional>
#include <string>

class QCoreApplication;

namespace tovrinel::bench {

// The Qt application of the bench program, made on first use: a GUI one when there is a
// display, else a core one.
QCoreApplication& application();

// The side of a drawn artwork tile in pixels: 52 points at scale 2.
inline constexpr int drawnArtworkSide = 104;

// A real player for the benchmarks: mpv with its MPRIS plugin playing the first of two tracks,
// each in a folder of its own with a 1000 × 1000 JPEG cover beside it, on the session bus it
// finds (make bench runs in a private desktop) or else on a bus daemon of its own. Started once
// for the bench program, ended when it exits. When something cannot be started, problem()
// says why.
class PlayerPeers {
public:
    static PlayerPeers& get();
    ~PlayerPeers();

    const std::string& problem() const { return problem_; }
    QDBusConnection& bus() { return *bus_; }
    const QByteArray& cover() const { return cover_; }
    // Tells mpv to go to the other track, as another program would; it does not wait.
    void nextTrack();

private:
    PlayerPeers();
    bool connectToBus();
    bool makeTrack(const QString& folder, const QString& title, int pattern);
    bool startMpv();

    QTemporaryDir dir_;
    std::optional<QDBusConnection> bus_;
    QByteArray address_;
    QByteArray cover_;
    qint64 busPid_ = 0;
    qint64 mpvPid_ = 0;
    QString mpvName_;
    std::string problem_;
};

} // namespace tovrinel::bench
