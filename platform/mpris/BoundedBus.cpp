#include "platform/mpris/BoundedBus.h"

#include <QDBusError>

namespace tovrinel {

namespace {

// Less than this is not worth a call: it could only time out.
constexpr std::chrono::milliseconds shortestCall { 5 };

bool isTimeout(const QDBusMessage& reply)
{
    const auto type = QDBusError(reply).type();
    return type == QDBusError::NoReply || type == QDBusError::Timeout || type == QDBusError::TimedOut;
}

} // namespace

BoundedBus::BoundedBus(QDBusConnection connection, BusLimits limits)
    : connection_(std::move(connection))
    , limits_(limits)
    , deadline_(limits.turnBudget)
{
}

bool BoundedBus::isQuarantined(const QString& service)
{
    const auto it = quarantinedUntil_.find(service);
    if (it == quarantinedUntil_.end())
        return false;
    if (std::chrono::steady_clock::now() < *it)
        return true;
    quarantinedUntil_.erase(it);
    return false;
}

std::optional<QDBusMessage> BoundedBus::call(const QDBusMessage& message)
{
    if (!connection_.isConnected() || isQuarantined(message.service()))
        return std::nullopt;
    const auto timeout = std::min(limits_.callTimeout, deadline_.remaining());
    if (timeout < shortestCall)
        return std::nullopt;

    // Block, not BlockWithGui: no other event may run inside a refresh.
    const auto reply = connection_.call(message, QDBus::Block, static_cast<int>(timeout.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply;
    // Only a peer that had the whole time is to blame; one cut short by the deadline gets
    // its chance in a later turn.
    if (isTimeout(reply) && timeout == limits_.callTimeout)
        quarantinedUntil_.insert(message.service(), std::chrono::steady_clock::now() + limits_.quarantine);
    return std::nullopt;
}

} // namespace tovrinel
