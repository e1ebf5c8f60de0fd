/*
 * Provides two message buses for tests, each on a socket in its own temporary folder. One listens
 * but never accepts or answers, so clients can connect and then wait in vain. The other runs a
 * real dbus-daemon that can be stopped and started again under the same address.
 */
#include "tests/platform/BusFixtures.h"

#include "tests/platform/QtTestApplication.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace tovrinel::test {

SilentBus::SilentBus()
    : socket_(dir_.path() / "bus")
{
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    // The structure is zeroed and the last byte is never written, so the path stays terminated.
    std::strncpy(where.sun_path, socket_.c_str(), sizeof where.sun_path - 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 || ::listen(fd_, 64) != 0)
        throw std::runtime_error("cannot make the silent bus's socket");
}

SilentBus::~SilentBus()
{
    ::close(fd_);
}

QString SilentBus::address() const
{
    return QStringLiteral("unix:path=") + QString::fromStdString(socket_.string());
}

PrivateBus::PrivateBus()
    : socket_(dir_.path() / "bus")
{
    qtTestApplication();
    // The configuration must exist before start() and fixes the socket path, which keeps address()
    // valid across restarts.
    dir_.write("session.conf",
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path=" + socket_.string() + "</listen>"
        "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    start();
}

PrivateBus::~PrivateBus()
{
    stop();
}

QString PrivateBus::address() const
{
    return QStringLiteral("unix:path=") + QString::fromStdString(socket_.string());
}

void PrivateBus::start()
{
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --nofork the daemon stays the direct child of this QProcess, so kill() in stop()
    // reaches it.
    daemon_.start(QStringLiteral("dbus-daemon"), { QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
        QStringLiteral("--config-file=") + QString::fromStdString((dir_.path() / "session.conf").string()), QStringLiteral("--print-address") });
    // Ready once it says where it listens.
    if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000))
        throw std::runtime_error("the private bus daemon did not start");
}

void PrivateBus::stop()
{
    // Makes a second call harmless, such as the destructor's after a test has stopped the bus
    // itself.
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.kill();
    daemon_.waitForFinished(10000);
    // A killed daemon leaves its socket file behind, and the next start could not bind to that
    // path. The error code form does not throw on a failed removal, which matters in a destructor.
    std::error_code ignored;
    std::filesystem::remove(socket_, ignored);
}

void PrivateBus::startOnIt(QProcess& process, const QString& program, const QStringList& arguments) const
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Returns without waiting for the process to start; that is left to the caller.
    process.start(program, arguments);
}

} // namespace tovrinel::test
