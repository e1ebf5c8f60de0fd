#include "platform/qt/QtDisplayPort.h"

#include "platform/Diagnostics.h"
#include "platform/qt/QtDisplayLink.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tovrinel {

bool QtDisplayPort::isPlaceholder(const QScreen* screen)
{
    // While no monitor is connected, Qt's X11 backend keeps one stand-in screen named after
    // the display (":0.0"), with an empty geometry at start-up or the last monitor's after it
    // went. Output and monitor names have no colon.
    return screen->geometry().isEmpty() || screen->name().contains(u':');
}

QList<QScreen*> QtDisplayPort::usableScreens()
{
    QList<QScreen*> usable;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary && !isPlaceholder(primary))
        usable.append(primary);
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary && !isPlaceholder(screen))
            usable.append(screen);
    }
    return usable;
}

QRect QtDisplayPort::referenceGeometry()
{
    const auto usable = usableScreens();
    return usable.isEmpty() ? QRect() : usable.front()->geometry();
}

Rect QtDisplayPort::fromGlobal(const QRect& global) const
{
    const QRect reference = referenceGeometry();
    // QRect's bottom() is one short of the edge; y + height is the edge itself.
    const double referenceBottom = double(reference.y()) + reference.height();
    return {
        double(global.x()) - reference.x(),
        referenceBottom - (double(global.y()) + global.height()),
        double(global.width()),
        double(global.height()),
    };
}

QPoint QtDisplayPort::topLeftInGlobal(const Rect& frame) const
{
    const QRect reference = referenceGeometry();
    const double referenceBottom = double(reference.y()) + reference.height();
    return {
        int(std::lround(frame.x + reference.x())),
        int(std::lround(referenceBottom - frame.maxY())),
    };
}

Screen QtDisplayPort::toScreen(QScreen* screen) const
{
    return { reinterpret_cast<std::uintptr_t>(screen), fromGlobal(screen->geometry()) };
}

std::optional<Screen> QtDisplayPort::mainScreen() const
{
    // Keyboard focus does not pick a screen on X11; the primary screen stands for it.
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary || isPlaceholder(primary)) {
        Diagnostics::report(qtLog, "screen", [] { return QStringLiteral("no screen to hang the island from: Qt lists none but its placeholder"); });
        return std::nullopt;
    }
    return toScreen(primary);
}

std::vector<Screen> QtDisplayPort::screens() const
{
    std::vector<Screen> all;
    for (QScreen* screen : usableScreens())
        all.push_back(toScreen(screen));
    return all;
}

QScreen* QtDisplayPort::qtScreen(std::uintptr_t id)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (reinterpret_cast<std::uintptr_t>(screen) == id)
            return screen;
    }
    return nullptr;
}

std::unique_ptr<DisplayLink> QtDisplayPort::displayLink(const Screen& screen, std::shared_ptr<TickProxy> target)
{
    QScreen* qt = qtScreen(screen.id);
    if (!qt)
        return nullptr;
    return std::make_unique<QtDisplayLink>(qt->refreshRate(), std::move(target));
}

} // namespace tovrinel
