#include "app/wayland/WaylandSurface.h"

#include "app/PanelMenu.h"
#include "core/model/PanelPlacement.h"
#include "platform/a11y/QtAccessibilitySwitch.h"
#include "platform/wayland/LayerSurface.h"
#include "platform/wayland/ShmBufferRing.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOutput.h"
#include "ui/host/BufferedPainting.h"
#include "ui/host/ViewHost.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace tovrinel {

namespace {
QSize panelSize()
{
    return { int(PanelPlacement::panelSize.width), int(PanelPlacement::panelSize.height) };
}
} // namespace

WaylandSurface::WaylandSurface(std::unique_ptr<WaylandConnection> connection, LinuxPorts& platform)
    : connection_(std::move(connection))
    , display_(*connection_)
    , toplevels_(ToplevelWindows::of(*connection_))
    , applications_(*toplevels_, platform.ports().registry, [this] { return iconPixelSize(); })
    , pointer_(*connection_,
          {
              .moved = [this](std::optional<QPointF> at) { pointerMoved(at); },
              .button = [this](WaylandPointer::Button which, bool pressed, QPointF at) { button(which, pressed, at); },
              .scrolled = [this](double delta, QPointF at) {
                  if (host_ && !(menu_ && menu_->isOpen()))
                      host_->scrolled(at, delta);
              },
          })
    , keyboard_(*connection_, [this] {
        if (menu_)
            menu_->close();
    })
    , queuedPresent_(platform.scheduler(), [this] { present(); })
{
}

WaylandSurface::~WaylandSurface() = default;

void WaylandSurface::onPictureDecoded(std::function<void()> decoded)
{
    applications_.onIconDecoded(std::move(decoded));
}

IslandPorts WaylandSurface::ports(const IslandPorts& desktop)
{
    return { display_, desktop.scheduler, applications_, desktop.scripts, desktop.images, desktop.host, desktop.power, desktop.clock, desktop.texts };
}

int WaylandSurface::iconPixelSize() const
{
    // The apps tab draws icons at 36 points.
    return int(std::ceil(36 * (surface_ ? surface_->scale() : 1.0)));
}

void WaylandSurface::show(const Content& content, Owner owner)
{
    host_ = &content.host;
    menu_ = &content.menu;
    owner_ = std::move(owner);
    buffers_ = std::make_unique<ShmBufferRing>(connection_->shm());
    display_.onFramesWanted = [this] { needsPresent(); };
    QObject::connect(connection_.get(), &WaylandConnection::outputsChanged, [this] { owner_.screensChanged(); });
    QObject::connect(connection_.get(), &WaylandConnection::lost, [] {
        sayConnectionLost();
        QCoreApplication::exit(1);
    });
    connection_->attachToEventLoop();
    place();
}

void WaylandSurface::place()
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
    committedKeyboard_ = false;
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
    keyboard_.follow(surface_->surface());
}

void WaylandSurface::surfaceClosed()
{
    surfaceOutput_ = 0; // the next placement makes a new surface
    owner_.screensChanged();
}

void WaylandSurface::writePlacement()
{
    if (const auto screen = display_.mainScreen())
        owner_.placed(PanelPlacement::panelFrame(screen->frame), screen->frame.midX());
}

void WaylandSurface::needsPresent()
{
    dirty_ = true;
    // While the compositor has yet to show the last commit, its frame event presents.
    if (!surface_ || !surface_->isFramePending())
        queuedPresent_.request();
}

void WaylandSurface::frame(std::uint32_t milliseconds)
{
    display_.frame(milliseconds); // the model steps its springs, which may mark the tree dirty
    present();
}

QRegion WaylandSurface::inputRegion() const
{
    return host_->pointerSensitiveRegion().united(menu_->region());
}

void WaylandSurface::present()
{
    if (!host_ || !surface_ || !surface_->isConfigured() || surface_->isFramePending())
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
            ui::BufferedPainting::paint(*host_, buffer->image(), scale, buffer->stale(), [this](QPainter& painter) { menu_->paint(painter); });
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
    // The keyboard while the menu is open, for its Escape; the window that had it gets it back.
    if (menu_->isOpen() != committedKeyboard_) {
        committedKeyboard_ = menu_->isOpen();
        surface_->setKeyboardWanted(committedKeyboard_);
        changed = true;
    }
    // Frames while the clock runs, and after each new picture so the next waits for it.
    if (display_.wantsFrames() || changed || dirty_)
        surface_->requestFrame();
    surface_->commit();
}

void WaylandSurface::pointerMoved(std::optional<QPointF> at)
{
    if (!host_)
        return;
    if (!at)
        menu_->close(); // clicks outside the surface never reach it: leaving it ends the menu
    else if (!pointerInside_)
        enteredAtActivationChange_ = toplevels_->activationChanges();
    pointerInside_ = at.has_value();
    menu_->pointerMoved(at);
    host_->pointerMoved(at);
}

void WaylandSurface::button(WaylandPointer::Button which, bool pressed, QPointF at)
{
    if (!host_)
        return;
    // The compositor tells what a click on the island did to the windows before the click itself.
    if (pressed)
        toplevels_->restoreActivationLostSince(enteredAtActivationChange_);
    // The menu is drawn over the panel: while it is open, clicks are its own.
    if (menu_->isOpen()) {
        if (menu_->frame().contains(at)) {
            if (which == WaylandPointer::Button::primary)
                pressed ? menu_->primaryPressed(at) : menu_->primaryReleased(at);
        } else if (pressed) {
            menu_->close(); // a click beside the menu only closes it
        }
        return;
    }
    if (which == WaylandPointer::Button::primary) {
        pressed ? host_->primaryPressed(at) : host_->primaryReleased(at);
    } else if (which == WaylandPointer::Button::secondary && pressed) {
        owner_.secondaryClicked(at);
        menu_->pointerMoved(at);
    }
}

void WaylandSurface::menuChanged()
{
    // The menu is drawn over the whole picture, and leaves all of it when it closes.
    repaintAll_ = true;
    needsPresent();
    // A screen reader finds the open menu as it shows, as it finds the X11 popup.
    if (menu_->isOpen() == bool(menuAccessibility_))
        return;
    if (menuAccessibility_) {
        // At once, while the menu's host is still there (it goes with the next menu); an
        // item's interface that closed it touches nothing of itself after its action.
        announceMenu(QAccessible::ObjectHide);
        menuAccessibility_.reset();
        return;
    }
    menuAccessibility_ = std::make_unique<ui::HostAccessibility>(menu_->host(),
        ui::HostAccessibility::Surface {
            .object = &accessibleMenuObject_,
            .window = {},
            .origin = [this] { return canvasOrigin() + menu_->frame().topLeft(); },
            .showMenu = {},
            .parent = [] { return QAccessible::queryAccessibleInterface(QCoreApplication::instance()); },
            .served = QtAccessibilitySwitch::isOn,
        });
    announceMenu(QAccessible::ObjectShow);
}

void WaylandSurface::announceMenu(QAccessible::Event type)
{
    if (!QtAccessibilitySwitch::isOn())
        return;
    QAccessibleEvent event(&accessibleMenuObject_, type);
    QAccessible::updateAccessibility(&event);
}

void WaylandSurface::sayConnectionLost()
{
    static std::atomic_flag said;
    if (!said.test_and_set())
        std::fputs("tovrinel: the connection to the Wayland compositor was lost\n", stderr);
}

std::optional<PanelSurface::AccessibleAnchor> WaylandSurface::accessibleAnchor()
{
    return AccessibleAnchor {
        .object = &accessibleObject_,
        .window = {},
        .origin = [this] { return canvasOrigin(); },
        .parent = [] { return QAccessible::queryAccessibleInterface(QCoreApplication::instance()); },
    };
}

// The layer hangs the panel from the top edge of its output, centred.
QPointF WaylandSurface::canvasOrigin() const
{
    const auto outputs = connection_->outputs();
    const auto on = std::find_if(outputs.begin(), outputs.end(), [this](const WaylandOutput* output) { return output->name() == surfaceOutput_; });
    if (on == outputs.end())
        return {};
    const WaylandOutput::Geometry output = (*on)->geometry();
    return QPoint(output.x + (output.width - panelSize().width()) / 2, output.y);
}

} // namespace tovrinel
