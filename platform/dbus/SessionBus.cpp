/*
 * Runs a cycle of tries on timers and socket events. attempt() sends a greeting over a throwaway
 * socket, then the notifier and the deadline race; a full line of answer leads to
 * connectInBackground(), whose thread posts the outcome back to connectionMade(). Failures on the
 * way, and a later loss of the connection, end in tryAgainLater(), which arms the next attempt. So
 * at most one try is out at a time, and the probe fields need no lock because the worker thread
 * does not touch them.
 */
#include "platform/dbus/SessionBus.h"

#include "platform/dbus/BusGreeting.h"
#include "platform/Diagnostics.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QPointer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tovrinel {

namespace {

const QString localPath = QStringLiteral("/org/freedesktop/DBus/Local");
const QString localInterface = QStringLiteral("org.freedesktop.DBus.Local");

// Callers pass pause_ before tryAgainLater() doubles it, so the time reported is the wait that
// follows.
void reportBus(const std::string& address, const QString& what, std::chrono::milliseconds pause)
{
    Diagnostics::report(dbusLog, "session bus", [&] {
        const auto where = address.empty() ? QStringLiteral("the session bus") : QStringLiteral("the session bus at %1").arg(Diagnostics::outside(address));
        return QStringLiteral("%1 %2; trying again in %3 ms").arg(where, what).arg(pause.count());
    });
}

} // namespace

SessionBus::SessionBus(Handlers handlers)
    : handlers_(std::move(handlers))
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &SessionBus::attempt);
    answerDeadline_.setSingleShot(true);
    connect(&answerDeadline_, &QTimer::timeout, this, [this] {
        reportBus(probeAddress_, QStringLiteral("did not answer within %1 ms").arg(answerTime.count()), pause_);
        probeFailed();
    });
    // On a later turn: whoever made this is not kept waiting even for the first socket.
    retry_.start(0);
}

SessionBus::~SessionBus()
{
    // A connection still being made on its thread is not waited for: its queued call finds this
    // object gone and closes the connection by name.
    closeProbe();
    if (connection_)
        QDBusConnection::disconnectFromBus(connection_->name());
}

void SessionBus::attempt()
{
    const auto address = BusAddress::session();
    probe_ = address ? BusGreeting::connectedSocket(*address) : -1;
    if (probe_ < 0) {
        // Read at once, since building and reporting the message may change errno.
        const int error = errno;
        if (address)
            reportBus(address->address, QStringLiteral("cannot be reached: %1").arg(QString::fromLocal8Bit(std::strerror(error))), pause_);
        else
            reportBus({}, QStringLiteral("has no address: DBUS_SESSION_BUS_ADDRESS names no unix socket and $XDG_RUNTIME_DIR/bus is no socket"), pause_);
        tryAgainLater();
        return;
    }
    const auto request = BusGreeting::authenticationRequest();
    // MSG_NOSIGNAL turns a bus that has already hung up into an error here, where SIGPIPE would
    // end the process. A greeting sent only in part counts as failed too.
    if (::send(probe_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        reportBus(address->address, QStringLiteral("took no greeting: %1").arg(QString::fromLocal8Bit(std::strerror(errno))), pause_);
        probeFailed();
        return;
    }
    probeAddress_ = address->address;
    probeReply_.clear();
    probeReadable_ = std::make_unique<QSocketNotifier>(probe_, QSocketNotifier::Read);
    connect(probeReadable_.get(), &QSocketNotifier::activated, this, &SessionBus::probeAnswered);
    answerDeadline_.start(answerTime);
}

void SessionBus::probeAnswered()
{
    char buffer[256];
    const auto n = ::recv(probe_, buffer, sizeof buffer, 0);
    // Nothing to read after all: the notifier stays on and the deadline keeps running.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        reportBus(probeAddress_, n == 0 ? QStringLiteral("closed the connection unanswered") : QString::fromLocal8Bit(std::strerror(errno)), pause_);
        probeFailed();
        return;
    }
    // The line may come in pieces, so they are gathered: "OK 12" alone waits for more, and
    // "34\r\n" after it completes the answer.
    probeReply_.append(buffer, std::size_t(n));
    // Any whole line (OK, or REJECTED with the mechanisms it offers) is a bus that answers.
    if (probeReply_.find("\r\n") == std::string::npos) {
        if (probeReply_.size() > 4096) {
            reportBus(probeAddress_, QStringLiteral("answered more than 4096 bytes without a line"), pause_);
            probeFailed();
        }
        return;
    }
    const auto address = probeAddress_;
    // The probe has served its purpose; the real connection opens a socket of its own.
    closeProbe();
    connectInBackground(address);
}

void SessionBus::probeFailed()
{
    closeProbe();
    tryAgainLater();
}

void SessionBus::closeProbe()
{
    // The notifier goes before the descriptor is closed, or it would watch a number the system may
    // hand out again. Harmless when no probe is open.
    answerDeadline_.stop();
    probeReadable_.reset();
    if (probe_ >= 0)
        ::close(probe_);
    probe_ = -1;
}

void SessionBus::connectInBackground(const std::string& address)
{
    // The bus answered; its greeting should follow at once, but even so it is awaited off the
    // main thread. The thread is left to finish on its own: the island never waits for it.
    const auto name = QStringLiteral("tovrinel-session-%1").arg(++attempts_);
    // A new name for each try matters because connectToBus() returns the existing connection when
    // a name is already in use. The pointer is checked only in the queued call, on the
    // application's thread.
    QPointer<SessionBus> self(this);
    std::thread([address = QString::fromStdString(address), name, self] {
        const bool connected = QDBusConnection::connectToBus(address, name).isConnected();
        if (auto* app = QCoreApplication::instance()) {
            // Only the name and the result cross threads; Qt keeps the connection under that name
            // until disconnectFromBus().
            QMetaObject::invokeMethod(app, [self, name, connected] {
                if (self)
                    self->connectionMade(name, connected);
                else
                    QDBusConnection::disconnectFromBus(name);
            }, Qt::QueuedConnection);
        }
    }).detach();
}

void SessionBus::connectionMade(const QString& name, bool connected)
{
    QDBusConnection connection(name);
    // Checked again because the bus may have gone between the thread's answer and this turn.
    if (!connected || !connection.isConnected()) {
        reportBus({}, QStringLiteral("answered but took no connection: %1").arg(Diagnostics::outside(connection.lastError().message())), pause_);
        QDBusConnection::disconnectFromBus(name);
        tryAgainLater();
        return;
    }
    // libdbus tells its own connection that the bus went away by this local signal.
    connection.connect(QString(), localPath, localInterface, QStringLiteral("Disconnected"), this, SLOT(disconnected()));
    // Reset only by a full connection, so a bus that answers greetings but refuses connections
    // still meets growing pauses.
    pause_ = firstPause;
    absent_ = false;
    connection_ = connection;
    if (handlers_.connected)
        handlers_.connected(connection);
}

void SessionBus::disconnected()
{
    if (!connection_)
        return;
    const auto name = connection_->name();
    reportBus({}, QStringLiteral("went away"), pause_);
    // Cleared before lost() is called, so isConnected() is already false there. The name, copied
    // above, is released only after the handler returns.
    connection_.reset();
    if (handlers_.lost)
        handlers_.lost();
    QDBusConnection::disconnectFromBus(name);
    tryAgainLater();
}

void SessionBus::tryAgainLater()
{
    absent_ = true;
    // Successive failures wait 250, 500, 1000, 2000 and then 4000 ms each time.
    retry_.start(pause_);
    pause_ = std::min(pause_ * 2, longestPause);
}

} // namespace tovrinel
