/*
 * Tracks the owner of one screen's compositing selection and turns changes into signals. The
 * constructor finds the window's screen, asks XFixes for owner changes, reads the present owner
 * and only then installs the object as a native event filter; from there nativeEventFilter() keeps
 * the state. If a step before the subscription fails, no filter is installed and the state stays
 * at its default, compositing.
 */
#include "platform/x11/CompositingManagerWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>
#include <string>

namespace tovrinel {

namespace {

// The index of the X screen whose root holds the window, or -1.
int screenOf(xcb_connection_t* connection, xcb_window_t window)
{
    // Only the root is wanted from this reply. A failed query gives null, which becomes -1.
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t root = tree->root;
    std::free(tree);
    int index = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it), ++index) {
        if (it.data->root == root)
            return index;
    }
    return -1;
}

xcb_window_t rootOf(xcb_connection_t* connection, int screen)
{
    // An index past the last screen ends the walk early and gives XCB_NONE.
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    return it.rem ? it.data->root : XCB_NONE;
}

} // namespace

CompositingManagerWatch::CompositingManagerWatch(QWindow& window, QObject* parent)
    : QObject(parent)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    // winId() creates the native window if there is none yet, so the query has a window to ask
    // about.
    const int screen = screenOf(connection, xcb_window_t(window.winId()));
    // This reply belongs to xcb's cache and must not be freed, unlike the others here.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    if (screen < 0 || !xfixes || !xfixes->present)
        return;
    // The extension answers a client only after it has said which version it speaks.
    std::free(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));

    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    auto* atom = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
    if (!atom)
        return;
    // Set only after the checks above, because the destructor takes a non-null connection_ to mean
    // that the filter was installed.
    connection_ = connection;
    selection_ = atom->atom;
    std::free(atom);
    // The server assigns extension event codes at run time, so the code is an offset from
    // first_event.
    selectionNotifyType_ = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;

    // Subscribing before reading the owner means that a change between the two requests still
    // arrives as an event.
    xcb_xfixes_select_selection_input(connection_, rootOf(connection_, screen), selection_,
        XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
            | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    auto* owner = xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr);
    compositing_ = owner && owner->owner != XCB_NONE;
    std::free(owner);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

CompositingManagerWatch::~CompositingManagerWatch()
{
    if (connection_)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool CompositingManagerWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit of response_type marks events sent by another client, so it is masked off before
    // comparing.
    if ((event->response_type & 0x7f) != selectionNotifyType_)
        return false;
    const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
    if (notify->selection != selection_)
        return false;
    // The two other subtypes, window destroyed and client closed, mean that the selection lost its
    // owner.
    const bool compositing = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
    if (compositing != compositing_) {
        compositing_ = compositing;
        emit compositingChanged(compositing);
    }
    // Sent even if the state was already true, so one manager replacing another is noticed
    // although compositingChanged stays quiet.
    if (compositing)
        emit compositorStarted();
    return false; // Qt follows the same selection for itself
}

} // namespace tovrinel
