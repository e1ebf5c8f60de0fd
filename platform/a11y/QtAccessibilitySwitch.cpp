#include "platform/a11y/QtAccessibilitySwitch.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QGuiApplication>

#include <dlfcn.h>

#include <cstring>
#include <new>

namespace tovrinel::QtAccessibilitySwitch {

namespace {
// Qt's AT-SPI bridge (QSpiAccessibleBridge) is exported by Qt Gui but has no public header:
// it is found by its symbols at run time, so a Qt without them only leaves accessibility off.
using Constructor = void (*)(void* self);
using Notify = void (*)(void* self, QAccessibleEvent* event);
using Instance = QObject* (*)();

// Room for the bridge's members (72 bytes in Qt 6.4) with a wide margin.
constexpr std::size_t bridgeRoom = 512;
constexpr char addressVariable[] = "AT_SPI_BUS_ADDRESS";

bool pointedAway = false;
void* ownBridge = nullptr;
Notify notifyOwnBridge = nullptr;

// Every accessibility event, Qt's (a menu shown) and the island's, goes to the island's bridge.
void forward(QAccessibleEvent* event) { notifyOwnBridge(ownBridge, event); }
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
    // The bridge names roles through the platform's own bridge, which only xcb has.
    if (ownBridge || !pointedAway || !QGuiApplication::platformName().startsWith(QLatin1String("xcb")))
        return;
    auto construct = reinterpret_cast<Constructor>(dlsym(RTLD_DEFAULT, "_ZN20QSpiAccessibleBridgeC1Ev"));
    auto notify = reinterpret_cast<Notify>(dlsym(RTLD_DEFAULT, "_ZN20QSpiAccessibleBridge25notifyAccessibilityUpdateEP16QAccessibleEvent"));
    auto platformBridge = reinterpret_cast<Instance>(dlsym(RTLD_DEFAULT, "_ZN20QSpiAccessibleBridge8instanceEv"));
    if (!construct || !notify || !platformBridge || !platformBridge())
        return;
    // Qt's own, switched on where it cannot reach the bus: Qt then makes its accessibility
    // events (which the handler below hands to the island's bridge) and names the roles from
    // its table, which it fills once on.
    QMetaObject::invokeMethod(platformBridge(), "enabledChanged", Q_ARG(bool, true));
    // This one asks the launcher, which has just answered, for the bus's address, and makes
    // its own connection under the name Qt's gave the one that failed.
    qunsetenv(addressVariable);
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
    // Kept for the run, as Qt keeps its own.
    void* bridge = ::operator new(bridgeRoom);
    std::memset(bridge, 0, bridgeRoom);
    construct(bridge);
    ownBridge = bridge;
    notifyOwnBridge = notify;
    QAccessible::installUpdateHandler(forward);
}

bool isOn() { return ownBridge != nullptr; }

} // namespace tovrinel::QtAccessibilitySwitch
