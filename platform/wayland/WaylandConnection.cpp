/*
 * Opens the connection to the compositor, binds the globals the program uses and feeds the
 * connection's events into Qt's event loop. open() drives the queue itself, with a deadline, until
 * the globals and outputs are known. After that attachToEventLoop() has to be called for events to
 * keep coming: a notifier reads the socket, and before the loop sleeps, queued events are
 * dispatched and requests sent. An error in reading, dispatching or flushing there ends in fail(),
 * which stops further traffic and emits lost(). The connection owns what it binds, so the users of
 * its objects must be gone before it.
 */
#include "platform/wayland/WaylandConnection.h"

#include "platform/Diagnostics.h"
#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/WaylandOutput.h"

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "plasma-window-management-client.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace tovrinel {

namespace {

// Takes the lower version: offered 6 and wanted 4 binds 4, offered 3 binds 3. Asking for more than
// is offered is a protocol error, and the cap keeps out events newer than the listeners know.
template <class T>
T* bind(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered, std::uint32_t wanted)
{
    return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

// Runs the queue until the compositor answered a sync request, waiting at most until the
// deadline. False when it did not answer or the connection failed.
bool roundtrip(wl_display* display, std::chrono::steady_clock::time_point deadline)
{
    bool answered = false;
    static constexpr wl_callback_listener listener {
        [](void* data, wl_callback* callback, std::uint32_t) {
            *static_cast<bool*>(data) = true;
            wl_callback_destroy(callback);
        },
    };
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &listener, &answered);
    while (!answered) {
        // prepare_read refuses while events are queued, so these are dispatched first, until the
        // queue is empty.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return false;
        }
        // The dispatch above may have brought the answer already; polling now could wait for
        // events that never come. A prepared read has to be either carried out or cancelled.
        if (answered) {
            wl_display_cancel_read(display);
            break;
        }
        // The sync request must leave before the wait for its answer. A full socket is no failure:
        // the wait goes on and the next turn flushes again.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        // Worked out anew each turn, so a steady stream of other events cannot stretch the wait:
        // with 1000 ms allowed and 400 gone, poll gets 600.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd { wl_display_get_fd(display), POLLIN, 0 };
        if (left.count() <= 0 || ::poll(&fd, 1, int(left.count())) <= 0) {
            wl_display_cancel_read(display);
            return false; // the caller drops the connection, so the callback never runs
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return false;
    }
    return true;
}

// Returning nullptr_t lets open() report and return an empty pointer in one statement.
std::nullptr_t refused(const QString& why)
{
    Diagnostics::report(waylandLog, "connect", [&] {
        return QStringLiteral("no Wayland connection to \"%1\": %2").arg(Diagnostics::outside(std::getenv("WAYLAND_DISPLAY")), why);
    });
    return nullptr;
}

} // namespace

WaylandConnection::WaylandConnection(wl_display* display)
    : display_(display)
{
}

WaylandConnection::~WaylandConnection()
{
    // Goes first, because it watches the descriptor that the disconnect closes.
    delete reader_;
    // The outputs were handed xdgOutputs_, so they go before it.
    outputs_.clear();
    if (toplevels_)
        zwlr_foreign_toplevel_manager_v1_destroy(toplevels_);
    if (plasmaWindows_)
        org_kde_plasma_window_management_destroy(plasmaWindows_);
    if (fractionalScale_)
        wp_fractional_scale_manager_v1_destroy(fractionalScale_);
    if (viewporter_)
        wp_viewporter_destroy(viewporter_);
    if (xdgOutputs_)
        zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (layerShell_)
        zwlr_layer_shell_v1_destroy(layerShell_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (compositor_)
        wl_compositor_destroy(compositor_);
    if (registry_)
        wl_registry_destroy(registry_);
    // Comes last: the objects above belong to this display and cannot be destroyed without it.
    wl_display_disconnect(display_);
}

std::unique_ptr<WaylandConnection> WaylandConnection::open(int timeoutMs)
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return refused(QString::fromLocal8Bit(std::strerror(errno)));
    // From here on an early return disconnects and frees what was bound, through the destructor.
    std::unique_ptr<WaylandConnection> connection(new WaylandConnection(display));
    static constexpr wl_registry_listener listener { &WaylandConnection::global, &WaylandConnection::globalRemove };
    // Must be set before events are dispatched, as addOutput() binds through it.
    connection->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(connection->registry_, &listener, connection.get());
    // One deadline for both round trips together, not one each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The first answer lists the globals; the second, the first description of each output.
    if (!roundtrip(display, deadline) || !roundtrip(display, deadline))
        return refused(QStringLiteral("the compositor did not answer within %1 ms").arg(timeoutMs));
    // These two are required; the other globals may be missing, and their pointers then stay null.
    if (!connection->compositor_ || !connection->shm_)
        return refused(QStringLiteral("the compositor offers no wl_compositor or no wl_shm"));
    return connection;
}

void WaylandConnection::global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version)
{
    auto& self = *static_cast<WaylandConnection*>(data);
    const auto is = [interface](const wl_interface& known) { return std::strcmp(interface, known.name) == 0; };
    // The null checks keep the first global of a kind and pass over later ones. Outputs are the
    // exception: each one announced is added.
    if (is(wl_compositor_interface) && !self.compositor_)
        self.compositor_ = bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
    else if (is(wl_shm_interface) && !self.shm_)
        self.shm_ = bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
    else if (is(wl_seat_interface) && !self.seat_) {
        self.seat_ = bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
        // Kept here: the seat tells its capabilities once on binding, before any user is made.
        static constexpr wl_seat_listener seatListener {
            [](void* data, wl_seat*, std::uint32_t capabilities) {
                auto& connection = *static_cast<WaylandConnection*>(data);
                connection.seatCapabilities_ = capabilities;
                emit connection.seatCapabilitiesChanged();
            },
            [](void*, wl_seat*, const char*) {},
        };
        wl_seat_add_listener(self.seat_, &seatListener, &self);
    }
    else if (is(zwlr_layer_shell_v1_interface) && !self.layerShell_)
        self.layerShell_ = bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 3);
    else if (is(zxdg_output_manager_v1_interface) && !self.xdgOutputs_) {
        self.xdgOutputs_ = bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
        // Outputs announced before the manager get their logical description now.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> known;
        // An output takes the manager in its constructor, so the known ones are made again. Name
        // and version are copied first, since clearing the list destroys the objects they are read
        // from. The version is the one bound before, so binding again gives the same.
        for (const auto& output : self.outputs_)
            known.emplace_back(output->name(), wl_output_get_version(output->handle()));
        // Pointers taken from outputs() earlier are dead after this.
        self.outputs_.clear();
        for (auto [outputName, outputVersion] : known)
            self.addOutput(outputName, outputVersion);
    } else if (is(wp_viewporter_interface) && !self.viewporter_)
        self.viewporter_ = bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
    else if (is(wp_fractional_scale_manager_v1_interface) && !self.fractionalScale_)
        self.fractionalScale_ = bind<wp_fractional_scale_manager_v1>(registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
    else if (is(zwlr_foreign_toplevel_manager_v1_interface) && !self.toplevelsName_) {
        // Only noted here: binding makes the compositor start telling its windows, so that waits
        // for toplevelManager(), whose caller can listen at once. A name of 0 stands for not
        // offered.
        self.toplevelsName_ = name;
        self.toplevelsVersion_ = version;
    } else if (is(org_kde_plasma_window_management_interface) && !self.plasmaWindowsName_) {
        self.plasmaWindowsName_ = name;
        self.plasmaWindowsVersion_ = version;
    }
    else if (is(wl_output_interface))
        self.addOutput(name, version);
}

void WaylandConnection::addOutput(std::uint32_t name, std::uint32_t version)
{
    auto* handle = bind<wl_output>(registry_, name, wl_output_interface, version, 4);
    outputs_.push_back(std::make_unique<WaylandOutput>(name, handle, xdgOutputs_, [this] { emit outputsChanged(); }));
}

// Names number globals of every kind, so one that matches no output is simply ignored.
void WaylandConnection::globalRemove(void* data, wl_registry*, std::uint32_t name)
{
    auto& self = *static_cast<WaylandConnection*>(data);
    const auto gone = std::find_if(self.outputs_.begin(), self.outputs_.end(), [name](const auto& output) { return output->name() == name; });
    if (gone == self.outputs_.end())
        return;
    // Read before the erase destroys the output. One that was still incomplete never appeared in
    // outputs(), so its going is no change to tell.
    const bool wasComplete = (*gone)->isComplete();
    self.outputs_.erase(gone);
    if (wasComplete)
        emit self.outputsChanged();
}

// Binds on the first call and returns the same object afterwards, or null when none was announced.
// The caller must add its listener before events are next dispatched, or the first windows are
// missed; the object stays the connection's.
zwlr_foreign_toplevel_manager_v1* WaylandConnection::toplevelManager()
{
    if (!toplevels_ && toplevelsName_)
        toplevels_ = bind<zwlr_foreign_toplevel_manager_v1>(registry_, toplevelsName_, zwlr_foreign_toplevel_manager_v1_interface, toplevelsVersion_, 3);
    return toplevels_;
}

// Bound on first use like the manager above, at version 16 at most.
org_kde_plasma_window_management* WaylandConnection::plasmaWindowManagement()
{
    if (!plasmaWindows_ && plasmaWindowsName_)
        plasmaWindows_ = bind<org_kde_plasma_window_management>(
            registry_, plasmaWindowsName_, org_kde_plasma_window_management_interface, plasmaWindowsVersion_, 16);
    return plasmaWindows_;
}

std::vector<WaylandOutput*> WaylandConnection::outputs() const
{
    std::vector<WaylandOutput*> complete;
    for (const auto& output : outputs_) {
        if (output->isComplete())
            complete.push_back(output.get());
    }
    return complete;
}

// Unlike outputs(), this also finds an output whose description is still incomplete.
WaylandOutput* WaylandConnection::output(wl_output* handle) const
{
    for (const auto& output : outputs_) {
        if (output->handle() == handle)
            return output.get();
    }
    return nullptr;
}

void WaylandConnection::attachToEventLoop()
{
    // The notifier doubles as the mark of being attached, so a second call does not connect the
    // handlers twice.
    if (reader_)
        return;
    reader_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(reader_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    // Requests made by handlers of other sources go out before the loop sleeps.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
        // Dispatching comes first because the handlers it runs may queue requests, which the flush
        // then sends.
        dispatchPending();
        flush();
    });
    // Events already queued while opening do not make the socket readable, so the notifier would
    // not wake for them.
    dispatchPending();
    flush();
}

void WaylandConnection::readEvents()
{
    if (failed_)
        return;
    // The notifier says there is something to read, so read_events does not block.
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0)
            return fail();
    }
    if (wl_display_read_events(display_) < 0)
        return fail();
    // read_events only moves events into the queue; their handlers run here. Requests they make
    // leave when the loop is about to block.
    dispatchPending();
}

void WaylandConnection::dispatchPending()
{
    if (!failed_ && wl_display_dispatch_pending(display_) < 0)
        fail();
}

void WaylandConnection::flush()
{
    // A full socket (EAGAIN) keeps the rest queued for the next flush.
    if (!failed_ && wl_display_flush(display_) < 0 && errno != EAGAIN)
        fail();
}

// The flag is set before lost() is emitted, so a handler that comes back into this class finds
// reading, dispatching and flushing switched off, and the signal is emitted once.
void WaylandConnection::fail()
{
    if (failed_)
        return;
    failed_ = true;
    // A closed socket stays readable and would wake the loop without end. There is no notifier yet
    // when the failure comes before attaching.
    if (reader_)
        reader_->setEnabled(false);
    emit lost();
}

} // namespace tovrinel
