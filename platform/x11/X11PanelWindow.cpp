#include "platform/x11/X11PanelWindow.h"

#include "platform/x11/X11KeepAbove.h"
#include "platform/x11/X11LeavePosition.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tovrinel {

struct X11PanelWindow::Atoms {
    xcb_ewmh_connection_t ewmh {};
    bool ready = false;
    ~Atoms()
    {
        if (ready)
            xcb_ewmh_connection_wipe(&ewmh);
    }
};

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    auto* reply = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

X11PanelWindow::X11PanelWindow(QWindow& window)
    : window_(window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    connection_ = x11->connection();
    windowId_ = unsigned(window.winId());
    atoms_ = std::make_unique<Atoms>();
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection_, &atoms_->ewmh);
    atoms_->ready = cookies && xcb_ewmh_init_atoms_replies(&atoms_->ewmh, cookies, nullptr);
    keepAbove_ = std::make_unique<X11KeepAbove>(windowId_);
    leaves_ = std::make_unique<X11LeavePosition>(windowId_);
}

X11PanelWindow::~X11PanelWindow() = default;

void X11PanelWindow::applyPanelHints()
{
    if (!connection_ || !atoms_->ready)
        return;
    xcb_ewmh_connection_t& ewmh = atoms_->ewmh;
    xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&ewmh, windowId_, 1, &type);
    // Qt adds its own states to these when it maps the window, and keeps ours. No manager
    // reads them from an override-redirect window; they say what it is to everyone else.
    xcb_atom_t states[] = {
        ewmh._NET_WM_STATE_ABOVE,
        ewmh._NET_WM_STATE_STICKY,
        ewmh._NET_WM_STATE_SKIP_TASKBAR,
        ewmh._NET_WM_STATE_SKIP_PAGER,
    };
    xcb_ewmh_set_wm_state(&ewmh, windowId_, 4, states);
    xcb_ewmh_set_wm_desktop(&ewmh, windowId_, 0xFFFFFFFF);
    // The island draws its own shadow. Compositors that shadow every window (picom with
    // shadows on) would add one around the whole transparent panel: a grey box.
    const uint32_t noShadow = 0;
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, windowId_, internAtom(connection_, "_COMPTON_SHADOW"),
        XCB_ATOM_CARDINAL, 32, 1, &noShadow);
    dropTakeFocus();
    xcb_flush(connection_);
}

void X11PanelWindow::dropTakeFocus()
{
    // Qt clears the input hint of a window that takes no focus but still offers
    // WM_TAKE_FOCUS, which asks the window manager to hand it the focus. Without it the
    // window follows the ICCCM's "no input" model.
    const xcb_atom_t protocols = internAtom(connection_, "WM_PROTOCOLS");
    const xcb_atom_t takeFocus = internAtom(connection_, "WM_TAKE_FOCUS");
    auto* reply = xcb_get_property_reply(connection_,
        xcb_get_property(connection_, 0, windowId_, protocols, XCB_ATOM_ATOM, 0, 32), nullptr);
    if (!reply)
        return;
    std::vector<xcb_atom_t> kept;
    if (reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) {
            if (atoms[i] != takeFocus)
                kept.push_back(atoms[i]);
        }
    }
    std::free(reply);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, windowId_, protocols, XCB_ATOM_ATOM, 32, uint32_t(kept.size()),
        kept.data());
}

void X11PanelWindow::setInputShape(const QRegion& pixels)
{
    if (!connection_)
        return;
    setShape(XCB_SHAPE_SK_INPUT, pixels, 1);
    xcb_flush(connection_);
}

void X11PanelWindow::setBoundingShape(const std::optional<QRegion>& region)
{
    if (!connection_)
        return;
    if (region)
        setShape(XCB_SHAPE_SK_BOUNDING, *region, window_.devicePixelRatio());
    else
        xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, windowId_, 0, 0, XCB_NONE);
    xcb_flush(connection_);
}

void X11PanelWindow::introduceToCompositor()
{
    if (keepAbove_)
        keepAbove_->reparentInPlace();
}

std::optional<QPointF> X11PanelWindow::lastLeave() const
{
    const auto at = leaves_ ? leaves_->lastLeave() : std::nullopt;
    if (!at)
        return std::nullopt;
    return QPointF(*at) / window_.devicePixelRatio();
}

void X11PanelWindow::askPointer(std::function<void(std::optional<QPointF>)> answer)
{
    if (!keepAbove_) {
        answer(std::nullopt);
        return;
    }
    keepAbove_->askPointer([this, answer = std::move(answer)](std::optional<std::pair<int, int>> at) {
        answer(at ? std::optional<QPointF>(QPointF(at->first, at->second) / window_.devicePixelRatio()) : std::nullopt);
    });
}

void X11PanelWindow::setShape(int kind, const QRegion& region, double scale)
{
    std::vector<xcb_rectangle_t> rectangles;
    rectangles.reserve(size_t(region.rectCount()));
    for (const QRect& r : region) {
        // Outward to whole device pixels, so a scaled edge never loses its last pixel.
        const auto left = std::floor(r.x() * scale);
        const auto top = std::floor(r.y() * scale);
        const auto right = std::ceil((r.x() + r.width()) * scale);
        const auto bottom = std::ceil((r.y() + r.height()) * scale);
        rectangles.push_back({ int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top) });
    }
    xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, xcb_shape_kind_t(kind), XCB_CLIP_ORDERING_UNSORTED, windowId_, 0, 0,
        uint32_t(rectangles.size()), rectangles.data());
}

} // namespace tovrinel
