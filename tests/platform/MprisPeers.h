#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace tovrinel::test {

// A media player process a test started on the session bus, ended when the object goes.
class PlayerProcess {
public:
    // Waits until the process owns expectedName, or any MPRIS name when that is empty.
    PlayerProcess(const QString& program, const QStringList& arguments, const QString& expectedName = {},
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~PlayerProcess();
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // The bus name the process owns; empty when it never took one.
    const QString& busName() const { return busName_; }
    qint64 processId() const { return process_.processId(); }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    void stop();

private:
    QProcess process_;
    QString busName_;
};

// mpv with its MPRIS plugin, playing the files without sound or picture. The user's own mpv
// configuration is not read.
std::unique_ptr<PlayerProcess> startMpv(const std::vector<std::filesystem::path>& files, const QStringList& options = {});

// Audacious without a window or sound, with its MPRIS plugin on, its configuration kept in
// `home` (made there on the first start), playing the files.
std::unique_ptr<PlayerProcess> startAudacious(const std::filesystem::path& home, const std::vector<std::filesystem::path>& files);

// The test player of tests/support/players under that bus name.
std::unique_ptr<PlayerProcess> startTestPlayer(const QString& busName, const QStringList& options = {});

// The calls the test player got on its player object, as "interface.member".
QStringList testPlayerCalls(const QString& busName);

// A sine tone as an Ogg file, 30 s unless told, with the tags given (an absent one is not written).
std::filesystem::path makeTrack(const std::filesystem::path& file, const std::optional<QString>& title, const std::optional<QString>& artist, int seconds = 30);

// A picture file of that size, in the format its name says.
void makePicture(const std::filesystem::path& file, int width, int height);

// What the player itself reports, asked by playerctl, not by the island's own code.
QString playerctl(const QString& busName, const QStringList& arguments);

} // namespace tovrinel::test
