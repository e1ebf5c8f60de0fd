/*
 * Runs one layer-shell surface from creation to teardown. The constructor gives the surface its
 * role and commits it without a buffer; the first configure that answers makes it ready and calls
 * the owner. From then on the owner attaches a buffer, may ask for a frame event, and commits.
 * Scale events alter what scale() and pixelSize() return, and the owner is told so that it can
 * draw at the new size.
 */
#include "platform/wayland/LayerSurface.h"

#include "platform/wayland/LayerShellProtocol.h"
#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/WaylandConnection.h"
#include "platform/wayland/WaylandOutput.h"

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"

#include <wayland-client.h>

#include <algorithm>
#include <cmath>

namespace tovrinel {

struct LayerSurface::Listeners {
    static LayerSurface& self(void* data) { return *static_cast<LayerSurface*>(data); }
    static void call(const std::function<void()>& f)
    {
        if (f)
            f();
    }

    static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t, std::uint32_t)
    {
        // The size is ours to choose on both axes (not anchored to opposite edges), so what
        // the compositor proposes is only acknowledged.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        // The flag is set before the call, so isConfigured() is already true inside the handler.
        // Later configures are acknowledged but not passed on.
        const bool first = !self(data).configured_;
        self(data).configured_ = true;
        if (first)
            call(self(data).events_.configured);
    }
    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        self(data).closed_ = true;
        call(self(data).events_.closed);
    }

    static void enter(void* data, wl_surface*, wl_output* output)
    {
        // The owner is told even if scale() comes out the same, as when a second output of equal
        // scale is entered.
        self(data).entered_.insert(output);
        call(self(data).events_.scaleChanged);
    }
    static void leave(void* data, wl_surface*, wl_output* output)
    {
        self(data).entered_.erase(output);
        call(self(data).events_.scaleChanged);
    }

    static void preferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale)
    {
        self(data).fractionalScale_ = scale;
        call(self(data).events_.scaleChanged);
    }

    static void frameDone(void* data, wl_callback* callback, std::uint32_t time)
    {
        // A frame callback fires once. frame_ is cleared before the handler runs so that the
        // handler can call requestFrame() for the next frame; otherwise that request would count
        // as still pending.
        wl_callback_destroy(callback);
        self(data).frame_ = nullptr;
        if (self(data).events_.frame)
            self(data).events_.frame(time);
    }

    static constexpr zwlr_layer_surface_v1_listener layer { configure, closed };
    static constexpr wl_surface_listener surface { enter, leave };
    static constexpr wp_fractional_scale_v1_listener fractional { preferredScale };
    static constexpr wl_callback_listener frame { frameDone };
};

LayerSurface::LayerSurface(WaylandConnection& connection, wl_output* output, QSize logicalSize, Events events)
    : connection_(connection)
    , size_(logicalSize)
    , events_(std::move(events))
{
    surface_ = wl_compositor_create_surface(connection.compositor());
    wl_surface_add_listener(surface_, &Listeners::surface, this);
    // Both protocols are needed: a buffer sized by a fractional scale matches the logical size
    // only through a viewport.
    if (connection.viewporter() && connection.fractionalScale()) {
        viewport_ = wp_viewporter_get_viewport(connection.viewporter(), surface_);
        fractional_ = wp_fractional_scale_manager_v1_get_fractional_scale(connection.fractionalScale(), surface_);
        wp_fractional_scale_v1_add_listener(fractional_, &Listeners::fractional, this);
    }
    layer_ = zwlr_layer_shell_v1_get_layer_surface(connection.layerShell(), surface_, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tovrinel");
    zwlr_layer_surface_v1_add_listener(layer_, &Listeners::layer, this);
    zwlr_layer_surface_v1_set_size(layer_, std::uint32_t(size_.width()), std::uint32_t(size_.height()));
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // Nothing takes input until the island says where.
    setInputRegion(QRegion());
    // The first commit carries no buffer: it asks the compositor for a configure.
    wl_surface_commit(surface_);
}

void LayerSurface::setKeyboardWanted(bool wanted)
{
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_,
        wanted ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}

LayerSurface::~LayerSurface()
{
    // What was made for the surface goes before the surface itself, and the layer role must be
    // destroyed before its wl_surface. Destroying a pending callback keeps frameDone from running
    // with a pointer to a destroyed object.
    if (frame_)
        wl_callback_destroy(frame_);
    if (fractional_)
        wp_fractional_scale_v1_destroy(fractional_);
    if (viewport_)
        wp_viewport_destroy(viewport_);
    zwlr_layer_surface_v1_destroy(layer_);
    wl_surface_destroy(surface_);
}

double LayerSurface::scale() const
{
    // A value of 180 means 1.5. Until the compositor sends one, the outputs decide, as they do
    // without the protocol.
    if (fractional_ && fractionalScale_ > 0)
        return fractionalScale_ / 120.0;
    // On outputs of scale 1 and 2 this gives 2. Before any output is entered, or if none is known
    // to the connection, it gives 1.
    int largest = 1;
    for (wl_output* output : entered_) {
        if (const WaylandOutput* known = connection_.output(output))
            largest = std::max(largest, known->scale());
    }
    return largest;
}

QSize LayerSurface::pixelSize() const
{
    const double s = scale();
    // Halves round away from zero: 301 logical pixels at 1.5 are 451.5, so 452 device pixels.
    return { int(std::lround(size_.width() * s)), int(std::lround(size_.height() * s)) };
}

void LayerSurface::setInputRegion(const QRegion& logical)
{
    // The compositor copies the region when it is set, so it can be destroyed at once. An empty
    // QRegion makes an empty region, which takes no input; passing a null region instead would
    // accept input everywhere.
    wl_region* region = wl_compositor_create_region(connection_.compositor());
    for (const QRect& rect : logical)
        wl_region_add(region, rect.x(), rect.y(), rect.width(), rect.height());
    wl_surface_set_input_region(surface_, region);
    wl_region_destroy(region);
}

void LayerSurface::attach(ShmBuffer& buffer, const QRect& damage)
{
    if (viewport_) {
        // A fractional scale: the buffer has the device pixels, the viewport the logical size.
        wp_viewport_set_destination(viewport_, size_.width(), size_.height());
    } else {
        // bufferScale_ starts at 1, the Wayland default, so nothing is sent until the scale
        // differs from the last one set.
        const int integer = std::max(1, int(std::lround(scale())));
        if (integer != bufferScale_) {
            bufferScale_ = integer;
            wl_surface_set_buffer_scale(surface_, integer);
        }
    }
    wl_surface_attach(surface_, buffer.handle(), 0, 0);
    // Damage in buffer pixels needs a newer wl_surface. The older request counts in logical
    // pixels, so the whole surface is marked instead of converting the rectangle.
    if (wl_surface_get_version(surface_) >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
        wl_surface_damage_buffer(surface_, damage.x(), damage.y(), damage.width(), damage.height());
    else
        wl_surface_damage(surface_, 0, 0, size_.width(), size_.height());
    buffer.markBusy();
}

void LayerSurface::requestFrame()
{
    // A second callback would overwrite frame_, and the destructor could no longer destroy the
    // first.
    if (frame_)
        return;
    frame_ = wl_surface_frame(surface_);
    wl_callback_add_listener(frame_, &Listeners::frame, this);
}

void LayerSurface::commit()
{
    wl_surface_commit(surface_);
}

} // namespace tovrinel
