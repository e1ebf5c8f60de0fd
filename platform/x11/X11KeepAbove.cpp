#include "platform/x11/X11KeepAbove.h"

#include "platform/Diagnostics.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xcbext.h> // xcb_poll_for_reply

#include <cstdlib>
#include <cstring>
#include <vector>

namespace tovrinel {

X11KeepAbove::X11KeepAbove(unsigned window)
    : window_(window)
{
    int number = 0;
    connection_ = xcb_connect(nullptr, &number); // the display Qt connected to
    if (xcb_connection_has_error(connection_))
        return;
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < number && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    root_ = screens.data->root;
    idMask_ = xcb_get_setup(connection_)->resource_id_mask;
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    auto* atom = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
    checkAtom_ = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);

    // Listen first, then read: nothing that happens in between is lost.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    readTree();
    readManager();
    if (auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr)) {
        x_ = geometry->x;
        y_ = geometry->y;
        std::free(geometry);
    }
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { readEvents(); });
    readEvents(); // what came with the replies
}

X11KeepAbove::~X11KeepAbove()
{
    notifier_.reset();
    xcb_disconnect(connection_);
}

void X11KeepAbove::readTree()
{
    auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (!tree) {
        Diagnostics::report(x11Log, "QueryTree", [] { return QStringLiteral("QueryTree of the root got no reply: the stacking order stays as last read"); });
        return;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    // All questions go out before the first answer is read.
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
}

void X11KeepAbove::readManager()
{
    // Asked again only when a manager comes or goes, which is rare.
    managerBase_ = 0;
    auto* reply = xcb_get_property_reply(connection_,
        xcb_get_property(connection_, 0, root_, checkAtom_, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t check = XCB_NONE;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&check, xcb_get_property_value(reply), 4);
    std::free(reply);
    if (check != XCB_NONE)
        managerBase_ = check & ~idMask_;
}

void X11KeepAbove::readEvents()
{
    // Until a pass finds nothing new: sending a restacking may read events into xcb's
    // queue, and those would not wake the socket notifier again. A window that keeps
    // raising itself over ours gets an answer on each later turn, never a busy loop.
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            changed = apply(event) || changed;
            std::free(event);
        }
        readPointerAnswer(); // reading the events reads the replies that came with them
        if (!changed)
            return;
        stayAbove();
    }
    QMetaObject::invokeMethod(notifier_.get(), [this] { readEvents(); }, Qt::QueuedConnection);
}

bool X11KeepAbove::apply(const xcb_generic_event_t* event)
{
    // Every event tells which of our requests the server had done by then: once it is past
    // the restacking, where the window went is in the events (its own ConfigureNotify).
    bool restacked = false;
    if (restacking_ && int32_t(event->full_sequence - *restacking_) >= 0) {
        restacking_.reset();
        restacked = true;
    }
    switch (event->response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
        stacking_.created(e->window, e->override_redirect);
        return true;
    }
    case XCB_DESTROY_NOTIFY:
        stacking_.destroyed(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
        return true;
    case XCB_REPARENT_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
        if (e->parent == root_) {
            // A client its manager let go of when it quit or restarts: the server maps
            // those. Taken as shown in any case, which at worst raises the window once more.
            stacking_.reparentedToRoot(e->window, e->override_redirect, true);
        } else {
            stacking_.destroyed(e->window);
        }
        return true;
    }
    case XCB_MAP_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        stacking_.mapped(e->window, e->override_redirect);
        return true;
    }
    case XCB_UNMAP_NOTIFY:
        stacking_.unmapped(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window);
        return true;
    case XCB_CONFIGURE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        const auto below = e->above_sibling == XCB_NONE ? std::nullopt : std::optional<X11StackingOrder::Window>(e->above_sibling);
        stacking_.configured(e->window, below, e->override_redirect);
        if (e->window == window_) {
            x_ = e->x;
            y_ = e->y;
        }
        return true;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_circulate_notify_event_t*>(event);
        stacking_.circulated(e->window, e->place == XCB_PLACE_ON_TOP);
        return true;
    }
    case XCB_PROPERTY_NOTIFY:
        if (reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom != checkAtom_)
            return restacked;
        readManager();
        return true;
    case 0:
        // A restacking the server refused, its sibling gone first: the order is read anew
        // (rare, and no guess is safer).
        readTree();
        return true;
    default:
        return restacked;
    }
}

void X11KeepAbove::reparentInPlace()
{
    if (!root_)
        return;
    xcb_reparent_window(connection_, window_, root_, int16_t(x_), int16_t(y_));
    xcb_flush(connection_);
}

void X11KeepAbove::askPointer(PointerAnswer answer)
{
    const bool asked = bool(pointerAnswer_);
    pointerAnswer_ = std::move(answer);
    if (asked || !root_)
        return;
    pointerQuestion_ = xcb_query_pointer(connection_, window_).sequence;
    xcb_flush(connection_);
}

void X11KeepAbove::readPointerAnswer()
{
    if (!pointerAnswer_)
        return;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(connection_, pointerQuestion_, &reply, &error))
        return; // not in yet
    auto* pointer = static_cast<xcb_query_pointer_reply_t*>(reply);
    std::optional<std::pair<int, int>> at;
    if (pointer && pointer->same_screen)
        at = std::pair<int, int>(pointer->win_x, pointer->win_y);
    std::free(pointer);
    std::free(error);
    std::exchange(pointerAnswer_, nullptr)(at);
}

void X11KeepAbove::stayAbove()
{
    // One restacking at a time, and the order taken only from the server: the events already
    // on their way were made before it, some of them relative to where the window was then
    // (a manager restacking its windows against ours as it starts).
    if (restacking_)
        return;
    const auto cover = stacking_.highestManagedAbove(window_, managerBase_, idMask_);
    if (!cover)
        return;
    const uint32_t values[] = { *cover, XCB_STACK_MODE_ABOVE };
    // Should the sibling be gone first, the server refuses, and says so.
    restacking_ = xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values).sequence;
    xcb_flush(connection_);
}

} // namespace tovrinel
