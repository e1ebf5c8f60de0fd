#include "platform/a11y/QtAccessibilitySwitch.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QtGui/private/qspiaccessiblebridge_p.h>

namespace tovrinel::QtAccessibilitySwitch {

namespace {
constexpr char addressVariable[] = "AT_SPI_BUS_ADDRESS";

bool pointedAway = false;
QSpiAccessibleBridge* ownBridge = nullptr;

// Every accessibility event, Qt's (a menu shown) and the island's, goes to the island's bridge.
void forward(QAccessibleEvent* event) { ownBridge->notifyAccessibilityUpdate(event); }
} // namespace

void keepQtBridgeOffTheBus()
{
    if (!qEnvironmentVariableIsEmpty(addressVariable))
        return;
    qputenv(addressVariable, "unix:path=/nonexistent/accessibility-bus");
    pointedAway = true;
}

void turnOn()
{
    if (ownBridge || !pointedAway)
        return;
    // The bridge names roles through the platform's own, which xcb and wayland have.
    QSpiAccessibleBridge* platformBridge = QSpiAccessibleBridge::instance();
    if (!platformBridge)
        return;
    // Qt's own, switched on where it cannot reach the bus: Qt then makes its accessibility
    // events (which the handler below hands to the island's bridge) and names the roles from
    // its table, which it fills once on.
    platformBridge->enabledChanged(true);
    // This one asks the launcher, which has just answered, for the bus's address, and makes
    // its own connection under the name Qt's gave the one that failed.
    qunsetenv(addressVariable);
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
    // Kept for the run, as Qt keeps its own.
    ownBridge = new QSpiAccessibleBridge;
    QAccessible::installUpdateHandler(forward);
}

bool isOn() { return ownBridge != nullptr; }

} // namespace tovrinel::QtAccessibilitySwitch
