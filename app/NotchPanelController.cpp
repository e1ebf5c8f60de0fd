#include "app/NotchPanelController.h"

#include "core/model/PanelPlacement.h"
#include "platform/a11y/QtAccessibilitySwitch.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace tovrinel {

NotchPanelController::NotchPanelController(LinuxPorts::HeadStart start, const SurfaceMaker& makeSurface)
    : platform_(std::move(start))
    , surface_(makeSurface(platform_))
    , ports_(surface_->ports(platform_.ports()))
    , model_(ports_)
    , view_(model_, ports_.registry, [] { QCoreApplication::quit(); })
    , host_([this] { return view_.body(); }, QSizeF(PanelPlacement::panelSize.width, PanelPlacement::panelSize.height),
          ui::ViewHost::Owner {
              .needsDisplay = [this] { surface_->needsDisplay(); },
              // So the pointer-sensitive region follows the model even when nothing paints.
              .needsRebuild = [this] { queuedRebuild_.request(); },
              .pointerSensitiveRegionChanged = [this](const QRegion&) { surface_->pointerSensitiveRegionChanged(); },
          })
    , menu_([this] { surface_->menuChanged(); })
{
    // A cover or icon decoded on the worker thread shows within a frame rather than at the next
    // poll; a burst of them makes one refresh.
    platform_.onPictureDecoded([this] { model_.refreshSoon(); });
    surface_->onPictureDecoded([this] { model_.refreshSoon(); });
}

NotchPanelController::~NotchPanelController()
{
    platform_.onPictureDecoded({});
    surface_->onPictureDecoded({});
    if (modelObserver_ != 0)
        model_.objectWillChange.unsubscribe(modelObserver_);
    if (contentObserver_ != 0)
        model_.contentWillChange.unsubscribe(contentObserver_);
    if (motionObserver_ != 0)
        model_.motionWillChange.unsubscribe(motionObserver_);
}

void NotchPanelController::show()
{
    // A motion keeps the tree, which reads the motion's values as it paints; a change of what
    // the island shows builds it anew.
    contentObserver_ = model_.contentWillChange.subscribe([this] { host_.invalidate(); });
    motionObserver_ = model_.motionWillChange.subscribe([this] { host_.motionChanged(); });
    modelObserver_ = model_.objectWillChange.subscribe([this] {
        surface_->modelWillChange();
        restingMemory_.request();
    });
    surface_->show({ host_, menu_, model_ },
        PanelSurface::Owner {
            .placed = &NotchPanelController::writePlacement,
            // One change of the configuration comes as several events: those of one turn
            // make one placement, on a later turn.
            .screensChanged = [this] { queuedPlacement_.request(); },
            .secondaryClicked = [this](QPointF at) { openMenu(at); },
        });
    serveScreenReaders();
    restingMemory_.request();
}

void NotchPanelController::serveScreenReaders()
{
    auto anchor = surface_->accessibleAnchor();
    if (!anchor)
        return;
    accessibility_ = std::make_unique<ui::HostAccessibility>(host_,
        ui::HostAccessibility::Surface {
            .object = anchor->object,
            .window = std::move(anchor->window),
            .origin = std::move(anchor->origin),
            .showMenu = [this](QPointF at) { openMenu(at); },
            .parent = std::move(anchor->parent),
            .served = QtAccessibilitySwitch::isOn,
        });
}

void NotchPanelController::screensChanged()
{
    surface_->place();
    // A clock that found no screen at start-up may find one now.
    model_.startFrameClock();
}

void NotchPanelController::openMenu(QPointF at)
{
    // A secondary click while the menu is open closes it, as menus do; the open menu's host
    // and what reads it stay until then.
    if (menu_.isOpen()) {
        menu_.close();
        return;
    }
    auto items = host_.menuAt(at);
    if (items.empty())
        return;
    menu_.open(std::move(items), at, host_.canvas());
}

void NotchPanelController::writePlacement(const Rect& frame, double screenMidX)
{
    const std::string line = PanelPlacement::logLine(frame, screenMidX) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace tovrinel
