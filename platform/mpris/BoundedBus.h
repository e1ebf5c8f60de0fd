#pragma once

#include "platform/qt/TurnDeadline.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QString>

#include <chrono>
#include <optional>

namespace tovrinel {

struct BusLimits {
    // The longest one call waits for its reply.
    std::chrono::milliseconds callTimeout { 100 };
    // The longest all calls of one turn of the event loop wait together.
    std::chrono::milliseconds turnBudget { 300 };
    // How long a peer that let a call time out is left alone.
    std::chrono::milliseconds quarantine { 5000 };
};

// Blocking calls on a bus that a silent peer cannot turn into a frozen island: every call
// is bounded, the calls of one turn share one deadline, and a peer that did not answer in
// time is not asked again for a while.
class BoundedBus {
public:
    explicit BoundedBus(QDBusConnection connection, BusLimits limits = {});

    // The reply, or nothing when the call failed, timed out or was not made.
    std::optional<QDBusMessage> call(const QDBusMessage& message);

    // Whether calls to this bus name are held back at the moment.
    bool isQuarantined(const QString& service);

private:
    QDBusConnection connection_;
    BusLimits limits_;
    TurnDeadline deadline_;
    QHash<QString, std::chrono::steady_clock::time_point> quarantinedUntil_;
};

} // namespace tovrinel
