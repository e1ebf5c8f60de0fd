#include "app/x11/X11Surface.h"

#include "app/PanelMenu.h"
#include "app/x11/HostingView.h"
#include "app/x11/MenuPopup.h"
#include "app/x11/PanelShape.h"
#include "app/x11/PanelWidget.h"
#include "core/model/IslandModel.h"
#include "core/model/PanelPlacement.h"
#include "platform/LinuxPorts.h"
#include "platform/x11/CompositingManagerWatch.h"
#include "platform/x11/X11PanelWindow.h"
#include "platform/x11/X11MainMonitor.h"
#include "platform/x11/X11ScreenChangeWatch.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace tovrinel {

namespace {
QSize panelSize()
{
    return { int(PanelPlacement::panelSize.width), int(PanelPlacement::panelSize.height) };
}
} // namespace

X11Surface::X11Surface(LinuxPorts& platform)
    : display_(platform.display())
    , scheduler_(platform.scheduler())
    // The damage is known once the model holds its new values, on a later turn.
    , queuedUpdate_(scheduler_, [this] { hosting_->update(hosting_->host().damage()); })
{
}

X11Surface::~X11Surface()
{
    delete popup_.data();
}

void X11Surface::show(const Content& content, Owner owner)
{
    model_ = &content.model;
    menu_ = &content.menu;
    owner_ = std::move(owner);
    makeWindow(content.host);
    followCompositor();
    holdLeavesWhileGrowing();
    panel_->show();
    followScreens();
}

void X11Surface::makeWindow(ui::ViewHost& host)
{
    // The X11 hints go on the panel before it is mapped.
    panel_ = std::make_unique<PanelWidget>(panelSize());
    hosting_ = new HostingView(host, panel_.get());
    hosting_->setGeometry(QRect(QPoint(0, 0), panelSize()));
    hosting_->setSecondaryClick([this](QPointF at) { owner_.secondaryClicked(at); });
    // Placed (and the placement written) before the native window is made, which is then
    // made where it belongs.
    place();
    panel_->winId(); // the native window, so the hints are on it before it is first shown
    x11_ = std::make_unique<X11PanelWindow>(*panel_->windowHandle());
    x11_->applyPanelHints();
    // Shaped at device pixels: at a fractional point the pointer is hit-tested exactly there.
    x11_->setInputShape(hosting_->pointerSensitivePixels());
}

void X11Surface::followCompositor()
{
    compositor_ = new CompositingManagerWatch(*panel_->windowHandle(), panel_.get());
    QObject::connect(compositor_, &CompositingManagerWatch::compositingChanged, panel_.get(), [this] { updateBoundingShape(); });
    // A window manager that composites and is started (or restarted) after the island may
    // never paint a window that was already there.
    QObject::connect(compositor_, &CompositingManagerWatch::compositorStarted, panel_.get(), [this] { x11_->introduceToCompositor(); });
    // On a screen of another device pixel ratio the same points are other pixels.
    QObject::connect(panel_->windowHandle(), &QWindow::screenChanged, panel_.get(), [this] {
        pointerSensitiveRegionChanged();
        boundingShape_.reset();
        updateBoundingShape();
    });
    updateBoundingShape();
}

void X11Surface::holdLeavesWhileGrowing()
{
    // Without a compositor X hit-tests the bounding shape, which grows a frame at a time: a
    // pointer moving down faster than the island opens leaves the shape while still on the
    // island to be. Such a leave waits until the shape stops growing (updateBoundingShape).
    // The menu's popup takes the pointer from the panel as it opens: that leave waits until
    // the menu closes (menuClosed), and the island stays as it was beneath the menu.
    hosting_->setLeaveHold([this] {
        if (popup_)
            return true;
        const auto at = x11_->lastLeave();
        return shapeIsGrowing() && at && PanelShape::expandedRegion().contains(at->toPoint());
    });
}

void X11Surface::followScreens()
{
    // Screen changes, as the server reports them. One change of the configuration comes as
    // several events (a monitor added as the new primary: the root configured, an output
    // changed); the owner makes one placement of those of one turn.
    auto* screens = new X11ScreenChangeWatch(panel_.get());
    QObject::connect(screens, &X11ScreenChangeWatch::changed, panel_.get(), [this] { owner_.screensChanged(); });
}

void X11Surface::place()
{
    // Without even a root to hang from the panel stays where it is, and nothing is written.
    const auto found = x11MainMonitor();
    // The events of one change may come over several turns: placed once for each configuration
    // the server reports, as once for each notification of a change.
    if (!found || found == placedOn_)
        return;
    placedOn_ = found;
    const QRect& monitor = found->frame;
    // Placed in the monitor's own convention (origin at its bottom-left, y up), then moved there.
    const Rect screen { 0, 0, double(monitor.width()), double(monitor.height()) };
    const Rect frame = PanelPlacement::panelFrame(screen);
    moveTo(monitor.topLeft() + QPoint(int(std::lround(frame.x)), int(std::lround(screen.height - frame.maxY()))));
    const QRect g = panel_->geometry().translated(-monitor.topLeft());
    owner_.placed({ double(g.x()), screen.height - (double(g.y()) + g.height()), double(g.width()), double(g.height()) }, screen.midX());
}

void X11Surface::moveTo(const QPoint& topLeft)
{
    panel_->setGeometry(QRect(topLeft, panelSize()));
    panel_->update();
    hosting_->setGeometry(QRect(QPoint(0, 0), panelSize()));
}

void X11Surface::needsDisplay()
{
    if (hosting_)
        queuedUpdate_.request();
}

void X11Surface::pointerSensitiveRegionChanged()
{
    if (x11_)
        x11_->setInputShape(hosting_->pointerSensitivePixels());
}

void X11Surface::modelWillChange()
{
    // The new values are not in the model yet: shape the window on a later turn.
    if (!compositor_ || compositor_->isCompositing() || shapeQueued_)
        return;
    shapeQueued_ = true;
    scheduler_.runLater([self = anchor_.handle()] {
        if (auto* surface = self.lock()) {
            surface->shapeQueued_ = false;
            surface->updateBoundingShape();
        }
    });
}

void X11Surface::updateBoundingShape()
{
    std::optional<QRegion> shape;
    if (!compositor_->isCompositing())
        shape = PanelShape::visibleRegion(*model_);
    if (shape != boundingShape_) {
        boundingShape_ = shape;
        x11_->setBoundingShape(shape);
    }
    // Grown (or no longer opening): a held leave stands only if the pointer is still off
    // the island.
    if (hosting_->holdsLeave() && !shapeIsGrowing()) {
        x11_->askPointer([self = anchor_.handle()](std::optional<QPointF> at) {
            if (auto* surface = self.lock())
                surface->hosting_->settleLeave(at);
        });
    }
}

bool X11Surface::shapeIsGrowing() const
{
    return boundingShape_ && model_->expanded() && *boundingShape_ != PanelShape::expandedRegion();
}

void X11Surface::menuChanged()
{
    if (menu_->isOpen() && !popup_) {
        // Beside the pointer where the menu's frame in the panel puts it, so it is where the
        // in-panel menu of other surfaces is.
        const QPoint at = panel_->geometry().topLeft() + menu_->frame().topLeft().toPoint();
        popup_ = new MenuPopup(*menu_, at, !compositor_->isCompositing(), [this] { menuClosed(); });
        popup_->show();
    } else if (!menu_->isOpen() && popup_) {
        popup_->close();
    } else if (popup_) {
        popup_->update();
    }
}

std::optional<PanelSurface::AccessibleAnchor> X11Surface::accessibleAnchor()
{
    return AccessibleAnchor {
        .object = hosting_,
        .window = [this] { return panel_->windowHandle(); },
        .origin = [this] { return QPointF(hosting_->mapToGlobal(QPoint(0, 0))); },
        .parent = [this] { return QAccessible::queryAccessibleInterface(panel_.get()); },
    };
}

void X11Surface::menuClosed()
{
    menu_->close();
    // While the menu was open it held the pointer, so where the pointer went was not told to
    // the panel; now hover follows where the pointer really is.
    QMetaObject::invokeMethod(hosting_, [this] { hosting_->followPointer(); }, Qt::QueuedConnection);
}

} // namespace tovrinel
