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
        std::free(tree);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    followStacking();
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

void X11PanelWindow::setInputShape(const QRegion& region)
{
    if (!connection_)
        return;
    setShape(XCB_SHAPE_SK_INPUT, region);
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

void X11PanelWindow::followStacking()
{
    // Our own mask on the root, which Qt set before, plus its children's comings and goings.
    auto* attributes = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, root_), nullptr);
    if (!attributes)
        return;
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    std::free(attributes);
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);

    // The order as it is now; the events from here on keep it. All questions go out before
    // the first answer is read.
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    std::vector<xcb_get_window_attributes_cookie_t> asked;
    asked.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        asked.push_back(xcb_get_window_attributes(connection_, children[i]));
    std::vector<X11StackingOrder::Entry> order;
    for (int i = 0; i < count; ++i) {
        auto* child = xcb_get_window_attributes_reply(connection_, asked[size_t(i)], nullptr);
        if (!child)
            continue; // gone meanwhile
        order.push_back({ children[i], child->override_redirect != 0, child->map_state != XCB_MAP_STATE_UNMAPPED });
        std::free(child);
    }
    std::free(tree);
    stacking_.reset(std::move(order));
    readManager();
}

void X11PanelWindow::readManager()
{
    // Read again only when a manager comes or goes, which is rare.
    managerBase_ = 0;
    if (!atoms_->ready)
        return;
    xcb_window_t check = XCB_NONE;
    auto* reply = xcb_get_property_reply(connection_,
        xcb_get_property(connection_, 0, root_, atoms_->ewmh._NET_SUPPORTING_WM_CHECK, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&check, xcb_get_property_value(reply), 4);
    std::free(reply);
    if (check != XCB_NONE)
        managerBase_ = check & ~xcb_get_setup(connection_)->resource_id_mask;
}

void X11PanelWindow::stayAbove()
{
    const auto cover = stacking_.highestManagedAbove(windowId_, managerBase_, xcb_get_setup(connection_)->resource_id_mask);
    if (!cover)
        return;
    // Directly above the highest managed window: what no manager stacks (our own menu
    // among them) stays where it is, above us.
    const uint32_t values[] = { *cover, XCB_STACK_MODE_ABOVE };
    // The sibling may be gone by the time the server reads this, and the next event says
    // so: its error is ours to drop, without waiting for it.
    const xcb_void_cookie_t sent
        = xcb_configure_window_checked(connection_, windowId_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_discard_reply(connection_, sent.sequence);
    xcb_flush(connection_);
}

bool X11PanelWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
        if (e->parent != root_)
            return false;
        stacking_.created(e->window, e->override_redirect);
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (e->event != root_)
            return false;
        stacking_.destroyed(e->window);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (e->event != root_)
            return false;
        if (e->parent == root_) {
            // A client its manager let go of when it quit or restarts: the server maps
            // those. Taken as shown in any case, which at worst raises the panel once more.
            stacking_.reparentedToRoot(e->window, e->override_redirect, true);
        } else {
            stacking_.destroyed(e->window);
        }
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (e->event != root_)
            return false;
        stacking_.mapped(e->window, e->override_redirect);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(event);
        if (e->event != root_)
            return false;
        stacking_.unmapped(e->window);
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (e->event != root_)
            return false;
        const auto below = e->above_sibling == XCB_NONE ? std::nullopt : std::optional<X11StackingOrder::Window>(e->above_sibling);
        stacking_.configured(e->window, below, e->override_redirect);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window != root_ || !atoms_->ready || e->atom != atoms_->ewmh._NET_SUPPORTING_WM_CHECK)
            return false;
        readManager();
        break;
    }
    default:
        return false;
    }
    stayAbove();
    return false; // Qt sees these too
}

} // namespace tovrinel
