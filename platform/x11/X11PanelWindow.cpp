#include "platform/x11/X11PanelWindow.h"

#include <QCoreApplication>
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

    if (auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, windowId_), nullptr)) {
        root_ = tree->root;
        frame_ = tree->parent != tree->root ? tree->parent : 0;
        std::free(tree);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PanelWindow::~X11PanelWindow()
{
    if (connection_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11PanelWindow::applyPanelHints()
{
    if (!connection_ || !atoms_->ready)
        return;
    xcb_ewmh_connection_t& ewmh = atoms_->ewmh;
    // Openbox keeps docks in its upper layer with the panels, never focuses them and leaves
    // their position to the program; other window managers treat docks much the same.
    xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&ewmh, windowId_, 1, &type);
    // Qt adds its own states to these when it maps the window, and keeps ours.
    xcb_atom_t states[] = {
        ewmh._NET_WM_STATE_ABOVE,
        ewmh._NET_WM_STATE_STICKY,
        ewmh._NET_WM_STATE_SKIP_TASKBAR,
        ewmh._NET_WM_STATE_SKIP_PAGER,
    };
    xcb_ewmh_set_wm_state(&ewmh, windowId_, 4, states);
    xcb_ewmh_set_wm_desktop(&ewmh, windowId_, 0xFFFFFFFF);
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

void X11PanelWindow::setInputShape(const QRegion& region)
{
    setShape(XCB_SHAPE_SK_INPUT, region);
    passInputShapeToFrame();
    xcb_flush(connection_);
}

void X11PanelWindow::setBoundingShape(const std::optional<QRegion>& region)
{
    if (!connection_)
        return;
    if (region)
        setShape(XCB_SHAPE_SK_BOUNDING, *region);
    else
        xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, windowId_, 0, 0, XCB_NONE);
    xcb_flush(connection_);
}

void X11PanelWindow::setShape(int kind, const QRegion& region)
{
    if (!connection_)
        return;
    const double scale = window_.devicePixelRatio();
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

void X11PanelWindow::passInputShapeToFrame()
{
    // A reparenting window manager puts a frame around the window. Some (openbox among
    // them) pass the bounding shape on to it but not the input shape, and then the frame
    // takes the clicks meant for the windows beneath: give it ours.
    if (!connection_ || frame_ == 0)
        return;
    auto* where = xcb_translate_coordinates_reply(connection_,
        xcb_translate_coordinates(connection_, windowId_, frame_, 0, 0), nullptr);
    if (!where)
        return; // the frame is gone
    const int16_t x = where->dst_x;
    const int16_t y = where->dst_y;
    std::free(where);
    // The frame belongs to the window manager and may go at any moment: its errors are ours
    // to drop, not Qt's to report.
    std::free(xcb_request_check(connection_,
        xcb_shape_combine_checked(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_SHAPE_SK_INPUT, frame_, x, y, windowId_)));
}

bool X11PanelWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
        return false;
    const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
    if (reparent->window != windowId_)
        return false;
    frame_ = reparent->parent != root_ ? reparent->parent : 0;
    passInputShapeToFrame();
    xcb_flush(connection_);
    return false; // Qt follows its window's parent too
}

} // namespace tovrinel
