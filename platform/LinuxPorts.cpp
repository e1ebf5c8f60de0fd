/*
 * Builds the ports and wires them together: the session bus attaches and detaches the players and
 * the accessibility status, and the combined registry asks the X11 windows before the players'
 * applications.
 */
#include "platform/LinuxPorts.h"

#include "platform/Diagnostics.h"
#include "platform/a11y/QtAccessibilitySwitch.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tovrinel {

namespace {

// The music tab draws artwork in a 52-point tile; decode it for the primary screen's pixels.
int artworkPixels()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        Diagnostics::report(platformLog, "artwork", [] { return QStringLiteral("no primary screen at start: artwork is decoded for a scale of 1"); });
    const double scale = screen ? screen->devicePixelRatio() : 1;
    // Rounded up so that the picture is never smaller than its tile: a scale of 1.1 gives 57.2, so
    // 58 pixels.
    return int(std::ceil(52 * scale));
}

} // namespace

// Members are built in the order of their declaration. players_ and accessibility_ come before
// bus_, so they exist whenever its callbacks run, and are destroyed after it.
LinuxPorts::LinuxPorts(HeadStart start)
    : accessibility_([](bool enabled) {
        if (enabled)
            QtAccessibilitySwitch::turnOn();
    })
    , bus_({
          [this](const QDBusConnection& connection) {
              players_.attach(connection);
              accessibility_.attach(connection);
          },
          [this] {
              players_.detach();
              accessibility_.detach();
          },
      })
    , windows_(std::move(start.x11), std::move(start.applications))
    , playerApplications_(players_)
    , registry_({ windows_, playerApplications_ })
    , scripts_(players_)
    , images_(artworkPixels())
{
}

bool LinuxPorts::isSettled() const
{
    return bus_.isAbsent() || (bus_.isConnected() && players_.isSettled());
}

IslandPorts LinuxPorts::ports()
{
    return { display_, scheduler_, registry_, scripts_, images_, host_, power_, clock_, texts_ };
}

} // namespace tovrinel
