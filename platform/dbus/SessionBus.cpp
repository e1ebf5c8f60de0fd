#include "platform/dbus/SessionBus.h"

#include <QCoreApplication>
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

// A non-blocking socket connected to the bus's, or -1.
int connectedSocket(const BusAddress& address)
{
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    const std::size_t offset = address.abstract ? 1 : 0; // an abstract name starts with a zero byte
    if (address.socket.size() + offset >= sizeof where.sun_path)
        return -1;
    std::memcpy(where.sun_path + offset, address.socket.data(), address.socket.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + address.socket.size() + (address.abstract ? 0 : 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A Unix socket connects at once or not at all; a full backlog is a bus too busy to use now.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&where), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The client's first words: a zero byte, then the request to authenticate as this user.
std::string authenticationRequest()
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string request(1, '\0');
    request += "AUTH EXTERNAL ";
    for (const char c : std::to_string(::getuid())) {
        request += digits[static_cast<unsigned char>(c) >> 4];
        request += digits[static_cast<unsigned char>(c) & 15];
    }
    request += "\r\n";
    return request;
}

} // namespace

SessionBus::SessionBus(Handlers handlers)
    : handlers_(std::move(handlers))
{
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &SessionBus::attempt);
    answerDeadline_.setSingleShot(true);
    connect(&answerDeadline_, &QTimer::timeout, this, &SessionBus::probeFailed);
    // On a later turn: whoever made this is not kept waiting even for the first socket.
    retry_.start(0);
}

SessionBus::~SessionBus()
{
    closeProbe();
    if (connection_)
        QDBusConnection::disconnectFromBus(connection_->name());
}

void SessionBus::attempt()
{
    const auto address = BusAddress::session();
    probe_ = address ? connectedSocket(*address) : -1;
    if (probe_ < 0) {
        tryAgainLater();
        return;
    }
    const auto request = authenticationRequest();
    if (::send(probe_, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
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
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        probeFailed();
        return;
    }
    probeReply_.append(buffer, std::size_t(n));
    // Any whole line (OK, or REJECTED with the mechanisms it offers) is a bus that answers.
    if (probeReply_.find("\r\n") == std::string::npos) {
        if (probeReply_.size() > 4096)
            probeFailed();
        return;
    }
    const auto address = probeAddress_;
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
    QPointer<SessionBus> self(this);
    std::thread([address = QString::fromStdString(address), name, self] {
        const bool connected = QDBusConnection::connectToBus(address, name).isConnected();
        if (auto* app = QCoreApplication::instance()) {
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
    if (!connected || !connection.isConnected()) {
        QDBusConnection::disconnectFromBus(name);
        tryAgainLater();
        return;
    }
    // libdbus tells its own connection that the bus went away by this local signal.
    connection.connect(QString(), localPath, localInterface, QStringLiteral("Disconnected"), this, SLOT(disconnected()));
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
    connection_.reset();
    if (handlers_.lost)
        handlers_.lost();
    QDBusConnection::disconnectFromBus(name);
    tryAgainLater();
}

void SessionBus::tryAgainLater()
{
    absent_ = true;
    retry_.start(pause_);
    pause_ = std::min(pause_ * 2, longestPause);
}

} // namespace tovrinel
