#pragma once

#include <QRegion>
#include <QSize>

#include <cstdint>
#include <functional>
#include <set>

struct wl_callback;
struct wl_output;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct zwlr_layer_surface_v1;

namespace tovrinel {

class ShmBuffer;
class WaylandConnection;

// The panel's surface on the wlr layer shell: the overlay layer, anchored to the top edge of
// one output (the compositor centres it), of a fixed logical size, exclusive zone -1 so it
// never pushes other windows, and no keyboard interactivity so it never takes focus unless
// it asks (an open menu, closed by Escape). Input, keyboard, buffer and scale are
// double-buffered by Wayland and take effect together on commit().
class LayerSurface {
public:
    struct Events {
        // The compositor gave the surface its size: it may be shown now.
        std::function<void()> configured;
        // The compositor took the surface away (its output went): it must be made anew, but
        // not from this call, which the surface makes.
        std::function<void()> closed;
        // The frame asked for with requestFrame() is due; the time is the compositor's, in ms.
        std::function<void(std::uint32_t)> frame;
        // The scale to draw at changed.
        std::function<void()> scaleChanged;
    };

    // On `output`, or on one the compositor chooses when null.
    LayerSurface(WaylandConnection& connection, wl_output* output, QSize logicalSize, Events events);
    ~LayerSurface();
    LayerSurface(const LayerSurface&) = delete;
    LayerSurface& operator=(const LayerSurface&) = delete;

    wl_surface* surface() const { return surface_; }
    // Configured and not closed since: commits are welcome.
    bool isConfigured() const { return configured_ && !closed_; }
    // Device pixels per logical pixel: the compositor's preferred fractional scale when it
    // says one, else the largest integer scale of the outputs the surface is on.
    double scale() const;
    QSize pixelSize() const;

    void setInputRegion(const QRegion& logical);
    // Takes the keyboard from the focused window while `wanted`, and gives it back after.
    void setKeyboardWanted(bool wanted);
    // Shows the buffer from the next commit, where it differs from the one shown before only
    // in `damage` (in its pixels); it is busy until the compositor releases it.
    void attach(ShmBuffer& buffer, const QRect& damage);
    // Asks for one frame event after the next commit; a second request before it comes is
    // the same request.
    void requestFrame();
    bool isFramePending() const { return frame_ != nullptr; }
    void commit();

private:
    struct Listeners;

    WaylandConnection& connection_;
    QSize size_;
    Events events_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    wp_viewport* viewport_ = nullptr;
    wp_fractional_scale_v1* fractional_ = nullptr;
    wl_callback* frame_ = nullptr;
    bool configured_ = false;
    bool closed_ = false;
    std::uint32_t fractionalScale_ = 0; // 120ths; 0 until the compositor says
    std::set<wl_output*> entered_;
    int bufferScale_ = 1; // as last set on the surface
};

} // namespace tovrinel
