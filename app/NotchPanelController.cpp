#include "app/NotchPanelController.h"

#include "app/PanelShape.h"
#include "app/PanelWidget.h"
#include "core/model/PanelPlacement.h"
#include "platform/x11/CompositingManagerWatch.h"
#include "platform/x11/X11PanelWindow.h"
#include "platform/x11/X11RootGeometry.h"
#include "ui/host/HostingView.h"
#include "views/NotchView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <cstdio>
#include <string>

namespace tovrinel {

namespace {
QSize panelSize()
{
    return { int(PanelPlacement::panelSize.width), int(PanelPlacement::panelSize.height) };
}
} // namespace

NotchPanelController::NotchPanelController(LinuxPorts::HeadStart start)
    : platform_(std::move(start))
    , model_(platform_.ports())
{
    // A cover decoded on the worker thread shows at once rather than at the next poll.
    platform_.onPictureDecoded([this] { model_.refreshUseful(); });
}

NotchPanelController::~NotchPanelController()
{
    platform_.onPictureDecoded({});
    if (modelObserver_ != 0)
        model_.objectWillChange.unsubscribe(modelObserver_);
    if (contentObserver_ != 0)
        model_.contentWillChange.unsubscribe(contentObserver_);
}

void NotchPanelController::show()
{
    // The hosting view of the island's view tree, redrawn whenever the model changes.
    NotchView view(model_, platform_.ports().registry, [] { QCoreApplication::quit(); });
    hosting_ = new ui::HostingView([view] { return view.body(); });
    hosting_->setGeometry(QRect(QPoint(0, 0), panelSize()));

    // The X11 hints go on the panel before it is mapped.
    panel_ = std::make_unique<PanelWidget>(panelSize());
    hosting_->setParent(panel_.get());
    // Placed (and the placement written) before the native window is made, which is then
    // made where it belongs.
    centerOnMainScreen();
    panel_->winId(); // the native window, so the hints are on it before it is first shown

    x11_ = std::make_unique<X11PanelWindow>(*panel_->windowHandle());
    x11_->applyPanelHints();
    compositor_ = new CompositingManagerWatch(*panel_->windowHandle(), panel_.get());
    QObject::connect(compositor_, &CompositingManagerWatch::compositingChanged, panel_.get(), [this] { updateBoundingShape(); });
    // A window manager that composites and is started (or restarted) after the island may
    // never paint a window that was already there.
    QObject::connect(compositor_, &CompositingManagerWatch::compositorStarted, panel_.get(), [this] { x11_->introduceToCompositor(); });
    // Shaped at device pixels: at a fractional point the pointer is hit-tested exactly there.
    QObject::connect(hosting_, &ui::HostingView::pointerSensitiveRegionChanged, panel_.get(),
        [this] { x11_->setInputShape(hosting_->pointerSensitivePixels()); });
    x11_->setInputShape(hosting_->pointerSensitivePixels());
    // Without a compositor X hit-tests the bounding shape, which grows a frame at a time: a
    // pointer moving down faster than the island opens leaves the shape while still on the
    // island to be. Such a leave waits until the shape stops growing (updateBoundingShape).
    hosting_->setLeaveHold([this] {
        const auto at = x11_->lastLeave();
        return shapeIsGrowing() && at && PanelShape::expandedRegion().contains(at->toPoint());
    });
    // On a screen of another device pixel ratio the same points are other pixels.
    QObject::connect(panel_->windowHandle(), &QWindow::screenChanged, panel_.get(), [this] {
        x11_->setInputShape(hosting_->pointerSensitivePixels());
        boundingShape_.reset();
        updateBoundingShape();
    });
    updateBoundingShape();

    contentObserver_ = model_.contentWillChange.subscribe([this] { hosting_->invalidate(); });
    modelObserver_ = model_.objectWillChange.subscribe([this] {
        hosting_->invalidateMotion();
        // The new values are not in the model yet: shape the window on a later turn.
        if (!compositor_->isCompositing() && !shapeQueued_) {
            shapeQueued_ = true;
            platform_.scheduler().runLater([self = anchor_.handle()] {
                if (auto* controller = self.lock()) {
                    controller->shapeQueued_ = false;
                    controller->updateBoundingShape();
                }
            });
        }
    });

    panel_->show();

    // Screen changes. Qt reports one change of the configuration as several signals (a
    // monitor added as the new primary: added, primary changed); those of one turn make one
    // placement, on a later turn.
    auto* app = qGuiApp;
    QObject::connect(app, &QGuiApplication::screenAdded, panel_.get(), [this](QScreen* screen) {
        watchScreen(screen);
        screensChanged();
    });
    QObject::connect(app, &QGuiApplication::screenRemoved, panel_.get(), [this] { screensChanged(); });
    QObject::connect(app, &QGuiApplication::primaryScreenChanged, panel_.get(), [this] { screensChanged(); });
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
}

void NotchPanelController::watchScreen(QScreen* screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, panel_.get(), [this] { screensChanged(); });
}

void NotchPanelController::screensChanged()
{
    if (placementQueued_)
        return;
    placementQueued_ = true;
    platform_.scheduler().runLater([self = anchor_.handle()] {
        if (auto* controller = self.lock()) {
            controller->placementQueued_ = false;
            // A clock that found no screen at start-up may find one now.
            controller->model_.startFrameClock();
            controller->centerOnMainScreen();
        }
    });
}

void NotchPanelController::centerOnMainScreen()
{
    QtDisplayPort& display = platform_.display();
    auto screen = display.mainScreen();
    if (!screen) {
        const auto all = display.screens();
        if (all.empty()) {
            centerOnRoot();
            return;
        }
        screen = all.front();
    }

    moveTo(display.topLeftInGlobal(PanelPlacement::panelFrame(screen->frame)));
    // The frame as the window has it now, in the same convention as the screen's.
    writePlacement(display.fromGlobal(panel_->geometry()), screen->frame.midX());
}

void NotchPanelController::centerOnRoot()
{
    // No monitor listed: the root window is the screen, in the same convention (origin at its
    // bottom-left, y up). Without even that the panel stays where it is, and nothing is written.
    const auto root = x11RootGeometry();
    if (!root)
        return;
    const Rect screen { 0, 0, double(root->width()), double(root->height()) };
    const Rect frame = PanelPlacement::panelFrame(screen);
    moveTo(QPoint(int(std::lround(frame.x)), int(std::lround(screen.height - frame.maxY()))));
    const QRect g = panel_->geometry();
    writePlacement({ double(g.x()), screen.height - (double(g.y()) + g.height()), double(g.width()), double(g.height()) }, screen.midX());
}

void NotchPanelController::moveTo(const QPoint& topLeft)
{
    panel_->setGeometry(QRect(topLeft, panelSize()));
    panel_->update();
    hosting_->setGeometry(QRect(QPoint(0, 0), panelSize()));
}

void NotchPanelController::writePlacement(const Rect& placed, double screenMidX)
{
    const std::string line = PanelPlacement::logLine(placed, screenMidX) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void NotchPanelController::updateBoundingShape()
{
    std::optional<QRegion> shape;
    if (!compositor_->isCompositing())
        shape = PanelShape::visibleRegion(model_);
    if (shape != boundingShape_) {
        boundingShape_ = shape;
        x11_->setBoundingShape(shape);
    }
    // Grown (or no longer opening): a held leave stands only if the pointer is still off
    // the island.
    if (hosting_->holdsLeave() && !shapeIsGrowing()) {
        x11_->askPointer([self = anchor_.handle()](std::optional<QPointF> at) {
            if (auto* controller = self.lock())
                controller->hosting_->settleLeave(at);
        });
    }
}

bool NotchPanelController::shapeIsGrowing() const
{
    return boundingShape_ && model_.expanded() && *boundingShape_ != PanelShape::expandedRegion();
}

} // namespace tovrinel
