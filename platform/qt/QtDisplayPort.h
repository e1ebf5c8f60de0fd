#pragma once

#include "core/ports/DisplayLink.h"

#include <QList>
#include <QPoint>
#include <QRect>

class QScreen;

namespace tovrinel {

// Qt's screens in the core's terms. Frames are converted from Qt's global coordinates
// (device-independent pixels, origin at the top-left of the desktop, y down) to the core's
// (origin at the bottom-left of the primary screen, y up). Qt's stand-in for "no monitor"
// is no screen.
class QtDisplayPort final : public DisplayPort {
public:
    std::optional<Screen> mainScreen() const override;
    std::vector<Screen> screens() const override;
    std::unique_ptr<DisplayLink> displayLink(const Screen& screen, std::shared_ptr<TickProxy> target) override;

    // Qt's screen for a Screen's id, or null when it is gone.
    static QScreen* qtScreen(std::uintptr_t id);
    static bool isPlaceholder(const QScreen* screen);

    // Between the two conventions, relative to the primary screen of the moment.
    Rect fromGlobal(const QRect& global) const;
    QPoint topLeftInGlobal(const Rect& frame) const;

private:
    static QList<QScreen*> usableScreens(); // the primary one first
    // The screen whose bottom-left corner is the core's origin.
    static QRect referenceGeometry();
    Screen toScreen(QScreen* screen) const;
};

} // namespace tovrinel
