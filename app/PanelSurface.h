#pragma once

#include "core/ports/IslandPorts.h"
#include "core/records/Geometry.h"

#include <QPointF>

#include <functional>
#include <optional>

class QAccessibleInterface;
class QObject;
class QWindow;

namespace tovrinel {

namespace ui {
class ViewHost;
}
class IslandModel;
class PanelMenu;

// Where the controller's island is shown: a place to draw the panel's view host and its menu,
// the pointer over them, and the screens to hang the panel from. One for X11 windows, one for
// a Wayland layer surface; the controller is the same on both.
class PanelSurface {
public:
    // What the surface shows; all of it outlives the surface.
    struct Content {
        ui::ViewHost& host;
        PanelMenu& menu;    // drawn while it is open
        const IslandModel& model; // read only, for what a surface shapes after the island
    };
    struct Owner {
        // The panel is placed: its frame and the middle of its screen, in the core's convention
        // (origin at the main screen's bottom-left, y up).
        std::function<void(const Rect& frame, double screenMidX)> placed;
        // The screens changed: place the panel again.
        std::function<void()> screensChanged;
        // A secondary click at a point of the panel.
        std::function<void(QPointF at)> secondaryClicked;
    };

    virtual ~PanelSurface() = default;

    // The model's ports: the desktop's, with those the surface provides itself in their place.
    virtual IslandPorts ports(const IslandPorts& desktop) { return desktop; }
    // Told when a picture of those ports (an application's icon) was decoded on the worker.
    virtual void onPictureDecoded(std::function<void()>) {}

    // Starts showing the content, placed as by place(). Called once.
    virtual void show(const Content& content, Owner owner) = 0;
    // Hangs the panel from the top centre of the main screen (again); tells placed() once it
    // is there.
    virtual void place() = 0;

    // What the host draws changed: paint again soon.
    virtual void needsDisplay() = 0;
    // Where the host takes the pointer changed.
    virtual void pointerSensitiveRegionChanged() = 0;
    // The model is about to change (its new values are not there yet).
    virtual void modelWillChange() {}
    // The menu opened, closed or changed what it draws.
    virtual void menuChanged() = 0;

    // Where a screen reader finds the panel: the object its accessibility tree hangs from,
    // its window (none for a surface that is no Qt window), where the canvas's top leading
    // corner is on screen, and the interface above it. None where the surface has no such object yet.
    struct AccessibleAnchor {
        QObject* object = nullptr;
        std::function<QWindow*()> window;
        std::function<QPointF()> origin;
        std::function<QAccessibleInterface*()> parent;
    };
    virtual std::optional<AccessibleAnchor> accessibleAnchor() { return std::nullopt; }
};

} // namespace tovrinel
