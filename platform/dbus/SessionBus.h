#pragma once

#include "platform/dbus/BusAddress.h"

#include <QDBusConnection>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovrinel {

// The island's own connection to the session bus, made without ever waiting for the bus on
// the main thread. A bus can accept a connection and then never answer (libdbus would wait
// 25 s for its greeting), so the bus is first asked, without blocking, to begin the
// authentication; only a bus that answers is then connected to, on a thread of its own.
// Without a bus, or while one stays silent, it tries again now and then; when the connection
// breaks it starts over, so a bus that appears later or comes back is followed from then on.
class SessionBus : public QObject {
    Q_OBJECT

public:
    struct Handlers {
        std::function<void(const QDBusConnection&)> connected;
        std::function<void()> lost;
    };
    explicit SessionBus(Handlers handlers);
    ~SessionBus() override;

    bool isConnected() const { return connection_.has_value(); }
    // The connection's unique name on the bus, once connected.
    std::optional<QString> uniqueName() const { return connection_ ? std::optional(connection_->baseService()) : std::nullopt; }
    // Whether the last try found no bus that answers (none yet, while the first is out).
    bool isAbsent() const { return absent_; }

    // How long a bus may take to answer the start of the authentication.
    static constexpr std::chrono::milliseconds answerTime { 1000 };
    // The pause before the next try, doubled after each failed one up to the longest.
    static constexpr std::chrono::milliseconds firstPause { 250 };
    static constexpr std::chrono::milliseconds longestPause { 4000 };

private slots:
    void disconnected();

private:
    void attempt();
    void probeAnswered();
    void probeFailed();
    void closeProbe();
    void connectInBackground(const std::string& address);
    void connectionMade(const QString& name, bool connected);
    void tryAgainLater();

    Handlers handlers_;
    std::optional<QDBusConnection> connection_;
    QTimer retry_;
    QTimer answerDeadline_;
    int probe_ = -1;
    std::unique_ptr<QSocketNotifier> probeReadable_;
    std::string probeAddress_;
    std::string probeReply_;
    std::chrono::milliseconds pause_ = firstPause;
    int attempts_ = 0;
    bool absent_ = false;
};

} // namespace tovrinel
