/*
 * Follows two D-Bus properties of the accessibility launcher and reduces them to one flag, passed
 * to a callback when it flips. attach() subscribes to both signals before it asks, so a change
 * made while the question is out is still heard. Both signal handlers lead back to ask(), except
 * that a launcher leaving the bus settles the flag as false directly. Replies and departures meet
 * in settle(), the one place that changes the flag.
 */
#include "platform/a11y/AccessibilityStatus.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantMap>

namespace tovrinel {

namespace {
const QString launcher = QStringLiteral("org.a11y.Bus");
const QString launcherPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");

// Either property is enough. One missing from the map gives an invalid QVariant, which reads as
// false.
bool enabledIn(const QVariantMap& properties)
{
    return properties.value(QStringLiteral("IsEnabled")).toBool() || properties.value(QStringLiteral("ScreenReaderEnabled")).toBool();
}
} // namespace

AccessibilityStatus::AccessibilityStatus(std::function<void(bool)> changed)
    : changed_(std::move(changed))
{
}

void AccessibilityStatus::attach(const QDBusConnection& connection)
{
    detach();
    connection_ = connection;
    // Any sender: naming the launcher would have Qt ask the bus for its owner, and wait.
    connection_->connect(QString(), launcherPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged(QDBusMessage)));
    connection_->connect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), { launcher }, QString(), this,
        SLOT(ownerChanged(QString, QString, QString)));
    ask();
}

void AccessibilityStatus::detach()
{
    if (!connection_)
        return;
    connection_->disconnect(QString(), launcherPath, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(propertiesChanged(QDBusMessage)));
    connection_->disconnect(busService, busPath, busService, QStringLiteral("NameOwnerChanged"), { launcher }, QString(), this,
        SLOT(ownerChanged(QString, QString, QString)));
    connection_.reset();
    // A reply still on its way carries the old number and is dropped when it arrives. The last
    // answer stays in enabled_, and changed_ is not called.
    ++generation_;
}

void AccessibilityStatus::ask()
{
    QDBusMessage message = QDBusMessage::createMethodCall(launcher, launcherPath, propertiesInterface, QStringLiteral("GetAll"));
    message << statusInterface;
    // Asking is not reason enough to start a launcher the desktop did not start.
    message.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(connection_->asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation = generation_] {
        watcher->deleteLater();
        const QDBusPendingReply<QVariantMap> reply = *watcher;
        // An error, such as no launcher running, leaves the previous answer standing.
        if (generation == generation_ && !reply.isError())
            settle(enabledIn(reply.value()));
    });
}

void AccessibilityStatus::propertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 2 || arguments[0].toString() != statusInterface)
        return;
    // The signal carries the changed values only: the rest is asked for again.
    ask();
}

void AccessibilityStatus::ownerChanged(const QString& name, const QString&, const QString& after)
{
    if (name != launcher)
        return;
    // An empty new owner means the name was given up; otherwise a launcher has just taken it and
    // may answer differently.
    if (after.isEmpty())
        settle(false);
    else
        ask();
}

void AccessibilityStatus::settle(bool enabled)
{
    if (enabled == enabled_)
        return;
    // Stored before the call, so isEnabled() already gives the new answer inside the callback.
    enabled_ = enabled;
    if (changed_)
        changed_(enabled);
}

} // namespace tovrinel
