#include "app/WaylandPanelController.h"

#include "core/model/PanelPlacement.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/ShmBufferRing.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOutput.h"
#include "ui/host/BufferedPainting.h"
#include "ui/host/ViewHost.h"
#include "views/NotchView.h"

#include <QCoreApplication>
#include <QPainter>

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

WaylandPanelController::WaylandPanelController(std::unique_ptr<WaylandConnection> connection)
    : connection_(std::move(connection))
    , display_(*connection_)
    , toplevels_(ToplevelWindows::of(*connection_))
    , applications_(*toplevels_, platform_.ports().registry, [this] { return iconPixelSize(); })
    , model_(ports())
    , menu_([this] {
        repaintAll_ = true;
        needsPresent();
    })
    , pointer_(*connection_,
          {
              .moved = [this](std::optional<QPointF> at) { pointerMoved(at); },
              .button = [this](WaylandPointer::Button which, bool pressed, QPointF at) { button(which, pressed, at); },
          })
{
    // A cover decoded on the worker thread shows at once rather than at the next poll.
    platform_.onPictureDecoded([this] { model_.refreshUseful(); });
}

WaylandPanelController::~WaylandPanelController()
{
    platform_.onPictureDecoded({});
    if (modelObserver_ != 0)
        model_.objectWillChange.unsubscribe(modelObserver_);
    if (contentObserver_ != 0)
        model_.contentWillChange.unsubscribe(contentObserver_);
}

IslandPorts WaylandPanelController::ports()
{
    const IslandPorts desktop = platform_.ports();
    return { display_, desktop.scheduler, applications_, desktop.scripts, desktop.images, desktop.host, desktop.power, desktop.clock, desktop.texts };
}

int WaylandPanelController::iconPixelSize() const
{
    // The apps tab draws icons at 36 points.
    return int(std::ceil(36 * (surface_ ? surface_->scale() : 1.0)));
}

void WaylandPanelController::show()
{
    NotchView view(model_, applications_, [] { QCoreApplication::quit(); });
    host_ = std::make_unique<ui::ViewHost>([view] { return view.body(); }, QSizeF(panelSize()),
        ui::ViewHost::Owner {
            .needsDisplay = [this] { needsPresent(); },
            .needsRebuild = [this] { needsPresent(); },
            .pointerSensitiveRegionChanged = [this](const QRegion&) { needsPresent(); },
        });
    buffers_ = std::make_unique<ShmBufferRing>(connection_->shm());
    contentObserver_ = model_.contentWillChange.subscribe([this] { host_->invalidate(); });
    modelObserver_ = model_.objectWillChange.subscribe([this] { host_->motionChanged(); });
    display_.onFramesWanted = [this] { needsPresent(); };
    QObject::connect(connection_.get(), &WaylandConnection::outputsChanged, [this] { outputsChanged(); });
    QObject::connect(connection_.get(), &WaylandConnection::lost, [] {
        std::fputs("tovrinel: the connection to the Wayland compositor was lost\n", stderr);
        QCoreApplication::exit(1);
    });
    connection_->attachToEventLoop();
    placeOnMainOutput();
}

void WaylandPanelController::placeOnMainOutput()
{
    const auto outputs = connection_->outputs();
    if (outputs.empty()) {
        surface_.reset(); // no output: nothing to show on, and nothing is written
        surfaceOutput_ = 0;
        return;
    }
    WaylandOutput* main = outputs.front();
    if (surface_ && surfaceOutput_ == main->name()) {
        writePlacement(); // the compositor keeps an anchored surface in place itself
        return;
    }
    // A layer surface stays on the output it was made for: a new main output needs a new one.
    surface_.reset();
    committedInput_.reset();
    surfaceOutput_ = main->name();
    surface_ = std::make_unique<LayerSurface>(*connection_, main->handle(), panelSize(),
        LayerSurface::Events {
            .configured = [this] {
                writePlacement();
                dirty_ = true;
                repaintAll_ = true;
                present();
            },
            .closed = [this] { surfaceClosed(); },
            .frame = [this](std::uint32_t ms) { frame(ms); },
            .scaleChanged = [this] {
                dirty_ = true;
                repaintAll_ = true;
                needsPresent();
            },
        });
    pointer_.follow(surface_->surface());
    // A clock that found no output at start-up may find one now.
    model_.startFrameClock();
}

void WaylandPanelController::surfaceClosed()
{
    surfaceOutput_ = 0; // the placement makes a new surface, on a later turn
    outputsChanged();
}

void WaylandPanelController::outputsChanged()
{
    // The compositor describes one change as several events: those of one turn make one
    // placement, on a later turn.
    queuedPlacement_.request();
}

void WaylandPanelController::writePlacement()
{
    const auto screen = display_.mainScreen();
    if (!screen)
        return;
    const std::string line = PanelPlacement::logLine(PanelPlacement::panelFrame(screen->frame), screen->frame.midX()) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void WaylandPanelController::needsPresent()
{
    dirty_ = true;
    // While the compositor has yet to show the last commit, its frame event presents.
    if (!surface_ || !surface_->isFramePending())
        queuedPresent_.request();
}

void WaylandPanelController::frame(std::uint32_t milliseconds)
{
    display_.frame(milliseconds); // the model steps its springs, which may mark the tree dirty
    present();
}

QRegion WaylandPanelController::inputRegion() const
{
    return host_->pointerSensitiveRegion().united(menu_.region());
}

void WaylandPanelController::present()
{
    if (!surface_ || !surface_->isConfigured() || surface_->isFramePending())
        return;
    host_->rebuildIfNeeded();
    bool changed = false;
    if (dirty_) {
        const QSize pixels = surface_->pixelSize();
        const double scale = double(pixels.width()) / panelSize().width();
        // What changes on screen; each buffer paints what changed since it was last shown.
        const QRect damage = ui::BufferedPainting::frameDamage(*host_, pixels, scale, repaintAll_);
        buffers_->damage(damage);
        if (ShmBuffer* buffer = buffers_->next(pixels)) {
            ui::BufferedPainting::paint(*host_, buffer->image(), scale, buffer->stale(), [this](QPainter& painter) { menu_.paint(painter); });
            buffer->markPainted();
            surface_->attach(*buffer, damage);
            dirty_ = false;
            repaintAll_ = false;
            changed = true;
        }
    }
    const QRegion input = inputRegion();
    if (input != committedInput_) {
        surface_->setInputRegion(input);
        committedInput_ = input;
        changed = true;
    }
    // Frames while the clock runs, and after each new picture so the next waits for it.
    if (display_.wantsFrames() || changed || dirty_)
        surface_->requestFrame();
    surface_->commit();
}

void WaylandPanelController::pointerMoved(std::optional<QPointF> at)
{
    if (!at)
        menu_.close(); // clicks outside the surface never reach it: leaving it ends the menu
    else if (!pointerInside_)
        enteredAtActivationChange_ = toplevels_->activationChanges();
    pointerInside_ = at.has_value();
    menu_.pointerMoved(at);
    host_->pointerMoved(at);
}

void WaylandPanelController::button(WaylandPointer::Button which, bool pressed, QPointF at)
{
    // The compositor tells what a click on the island did to the windows before the click itself.
    if (pressed)
        toplevels_->restoreActivationLostSince(enteredAtActivationChange_);
    if (menu_.isOpen()) {
        if (menu_.frame().contains(at)) {
            if (which == WaylandPointer::Button::primary)
                pressed ? menu_.primaryPressed(at) : menu_.primaryReleased(at);
        } else if (pressed) {
            menu_.close(); // a click beside the menu only closes it
        }
        return;
    }
    if (which == WaylandPointer::Button::primary) {
        pressed ? host_->primaryPressed(at) : host_->primaryReleased(at);
    } else if (which == WaylandPointer::Button::secondary && pressed) {
        auto items = host_->menuAt(at);
        if (!items.empty()) {
            menu_.open(std::move(items), at, QSizeF(panelSize()));
            menu_.pointerMoved(at);
        }
    }
}

} // namespace tovrinel
