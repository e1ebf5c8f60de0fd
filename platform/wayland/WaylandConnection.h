#pragma once

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct zwlr_layer_shell_v1;
struct zxdg_output_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zwlr_foreign_toplevel_manager_v1;
struct org_kde_plasma_window_management;

namespace tovrinel {

class WaylandOutput;

// Our own connection to the Wayland compositor, read from Qt's event loop: a socket
// notifier dispatches what arrives, and whatever was queued is flushed before the loop goes
// to sleep, so the main thread never waits on the compositor once the panel runs. It binds
// the globals the panel uses and follows the outputs as they come and go, in the order the
// compositor announced them.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    ~WaylandConnection() override;

    // The display named by $WAYLAND_DISPLAY, with its globals known, or nothing when there is
    // none, it cannot be reached or it does not answer within `timeoutMs`.
    static std::unique_ptr<WaylandConnection> open(int timeoutMs);

    bool offersLayerShell() const { return layerShell_ != nullptr; }

    wl_display* display() const { return display_; }
    wl_compositor* compositor() const { return compositor_; }
    wl_shm* shm() const { return shm_; }
    wl_seat* seat() const { return seat_; }
    // The seat's wl_seat capabilities of the moment (pointer, keyboard, touch).
    std::uint32_t seatCapabilities() const { return seatCapabilities_; }
    zwlr_layer_shell_v1* layerShell() const { return layerShell_; }
    wp_viewporter* viewporter() const { return viewporter_; }
    wp_fractional_scale_manager_v1* fractionalScale() const { return fractionalScale_; }
    // Bound on the first call: the compositor tells its windows right after binding, so the
    // caller adds its listener before the next dispatch. Null when not offered.
    zwlr_foreign_toplevel_manager_v1* toplevelManager();
    // KWin's window list, bound the same way; null when not offered (KWin offers it only to
    // programs its desktop entry allows).
    org_kde_plasma_window_management* plasmaWindowManagement();

    // Outputs whose description is complete, first announced first.
    std::vector<WaylandOutput*> outputs() const;
    WaylandOutput* output(wl_output* handle) const;

    // Starts reading events from the event loop. Needs the Qt application.
    void attachToEventLoop();

signals:
    // An output was added, removed or changed.
    void outputsChanged();
    // The seat gained or lost a device kind; see seatCapabilities().
    void seatCapabilitiesChanged();
    // The compositor went away or broke the connection.
    void lost();

private:
    explicit WaylandConnection(wl_display* display);
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, std::uint32_t name);
    void addOutput(std::uint32_t name, std::uint32_t version);
    void readEvents();
    void dispatchPending();
    void flush();
    void fail();

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    std::uint32_t seatCapabilities_ = 0;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    wp_viewporter* viewporter_ = nullptr;
    wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* toplevels_ = nullptr;
    std::uint32_t toplevelsName_ = 0, toplevelsVersion_ = 0;
    org_kde_plasma_window_management* plasmaWindows_ = nullptr;
    std::uint32_t plasmaWindowsName_ = 0, plasmaWindowsVersion_ = 0;
    std::vector<std::unique_ptr<WaylandOutput>> outputs_;
    QSocketNotifier* reader_ = nullptr;
    bool failed_ = false;
};

} // namespace tovrinel
