#pragma once

#include "ui/access/AccessibleSnapshot.h"

#include <QAccessible>
#include <QObject>
#include <QPointF>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QWindow;

namespace tovrinel::ui {

class ViewHost;

// The accessibility tree of what a ViewHost shows, for Qt's accessibility (and so the
// desktop's AT-SPI bus): one interface for the surface, whose children are the elements the
// views mark, with their frames on screen and their actions. The tree is read from the host's
// current view tree when asked; while a bridge serves it, changes of names and states are
// announced after the host has rebuilt, at most one per element and turn of the event loop.
class HostAccessibility {
public:
    struct Surface {
        // The object the surface's interface stands for: its widget, or the application.
        QObject* object = nullptr;
        // Its window; none for a surface that is no Qt window, which hangs from the application.
        std::function<QWindow*()> window;
        // Where the canvas's top leading corner is on the screen.
        std::function<QPointF()> origin;
        // Opens the context menu at a point of the canvas.
        std::function<void(QPointF)> showMenu;
        // The interface above the surface's; none for the top of the tree.
        std::function<QAccessibleInterface*()> parent;
        // Whether a bridge serves the surface: changes are announced from then on.
        std::function<bool()> served;
    };

    HostAccessibility(ViewHost& host, Surface surface);
    ~HostAccessibility();
    HostAccessibility(const HostAccessibility&) = delete;
    HostAccessibility& operator=(const HostAccessibility&) = delete;

    // The one for an object given to a surface, if any: Qt's factory asks.
    static HostAccessibility* forObject(QObject* object);
    // The ones whose surface has no window, which the application's interface lists.
    static std::vector<HostAccessibility*> windowless();

    const Surface& surface() const { return surface_; }
    const AccessibleSnapshot& snapshot() const;
    // The surface's interface and the element interfaces, made once each and kept by Qt.
    QAccessibleInterface* root() const;
    QAccessibleInterface* element(std::uint64_t identity);
    // The interface of the item at `index` of the snapshot.
    QAccessibleInterface* itemInterface(int index);
    QRect screenRect(const QRectF& canvasRect) const;
    // The actions an element offers, the context menu's included.
    std::vector<AccessibleAction> actions(const AccessibleSnapshot::Item& item) const;

private:
    void treeRebuilt();
    void announceChanges();

    ViewHost& host_;
    Surface surface_;
    bool served_ = false;
    bool announcementQueued_ = false;
    QObject context_; // for the queued announcement, which dies with this
    std::map<std::uint64_t, QAccessible::Id> elements_;
    std::vector<AccessibleSnapshot::Item> announced_;
};

} // namespace tovrinel::ui
