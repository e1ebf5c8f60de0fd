/*
 * Fills the shared window list from KDE's plasma window management events and sends activation
 * requests back. The constructor registers the manager's listener; a window announced through it
 * is entered in the list by its protocol object, then gets a listener of its own. Later events
 * look the window up by that object and change its entry, until the unmapped event takes the entry
 * out and destroys the object. The static callbacks share no state but the `data` pointer, which
 * is the PlasmaWindows they were registered with.
 */
#include "platform/wayland/PlasmaWindows.h"

#include "plasma-window-management-client.h"

#include <wayland-client.h>

namespace tovrinel {

namespace {

void destroy(org_kde_plasma_window* window)
{
    // The destructor request came with version 4; older windows are only forgotten here.
    if (org_kde_plasma_window_get_version(window) >= ORG_KDE_PLASMA_WINDOW_DESTROY_SINCE_VERSION)
        org_kde_plasma_window_destroy(window);
    else
        wl_proxy_destroy(reinterpret_cast<wl_proxy*>(window));
}

} // namespace

// Nested in the class so that these plain callbacks may call the protected list methods of
// ToplevelWindows.
struct PlasmaWindows::Listeners {
    static PlasmaWindows& list(void* data) { return *static_cast<PlasmaWindows*>(data); }

    static void follow(void* data, org_kde_plasma_window* window)
    {
        // The request for the object yields null when libwayland cannot create it; there is
        // nothing to follow then.
        if (!window)
            return;
        // The entry must be in the list before events are dispatched: the callbacks find a window
        // by its handle and drop what they are told about an unknown one.
        list(data).add(window);
        org_kde_plasma_window_add_listener(window, &Listeners::window, data);
    }
    static void showDesktopChanged(void*, org_kde_plasma_window_management*, std::uint32_t) {}
    // Before version 13 windows are told by number only; from 13 on by uuid, which is used.
    static void windowById(void* data, org_kde_plasma_window_management* manager, std::uint32_t id)
    {
        // A manager bound at version 12 follows the window here; at 16 it waits for windowByUuid,
        // so that no window is entered twice.
        if (org_kde_plasma_window_management_get_version(manager) < ORG_KDE_PLASMA_WINDOW_MANAGEMENT_WINDOW_WITH_UUID_SINCE_VERSION)
            follow(data, org_kde_plasma_window_management_get_window(manager, id));
    }
    static void stackingOrder(void*, org_kde_plasma_window_management*, wl_array*) {}
    static void stackingOrderUuids(void*, org_kde_plasma_window_management*, const char*) {}
    static void windowByUuid(void* data, org_kde_plasma_window_management* manager, std::uint32_t, const char* uuid)
    {
        if (uuid)
            follow(data, org_kde_plasma_window_management_get_window_by_uuid(manager, uuid));
    }

    static void title(void*, org_kde_plasma_window*, const char*) {}
    static void appId(void* data, org_kde_plasma_window* window, const char* id)
    {
        if (Toplevel* toplevel = list(data).find(window))
            toplevel->appId = id ? id : "";
    }
    static void state(void* data, org_kde_plasma_window* window, std::uint32_t flags)
    {
        Toplevel* toplevel = list(data).find(window);
        if (!toplevel)
            return;
        toplevel->skipTaskbar = flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_SKIPTASKBAR;
        // The event carries the full set of flags, so it also comes when another flag changed;
        // setActivated ignores an unchanged value, which keeps the activation count honest.
        list(data).setActivated(*toplevel, flags & ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
    }
    static void desktopNumber(void*, org_kde_plasma_window*, std::int32_t) {}
    static void text(void*, org_kde_plasma_window*, const char*) {}
    static void unmapped(void* data, org_kde_plasma_window* window)
    {
        // The list lets go first, including its note of a lost activation, so no later request can
        // use the destroyed object.
        list(data).remove(window);
        destroy(window);
    }
    static void initialState(void* data, org_kde_plasma_window* window)
    {
        // Until this is set, toplevels() leaves the window out, so one without its app id yet is
        // not shown.
        if (Toplevel* toplevel = list(data).find(window))
            toplevel->described = true;
    }
    static void parent(void*, org_kde_plasma_window*, org_kde_plasma_window*) {}
    static void geometry(void*, org_kde_plasma_window*, std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) {}
    static void nothing(void*, org_kde_plasma_window*) {}
    static void processId(void* data, org_kde_plasma_window* window, std::uint32_t pid)
    {
        if (Toplevel* toplevel = list(data).find(window))
            toplevel->processId = pid;
    }
    static void menu(void*, org_kde_plasma_window*, const char*, const char*) {}

    static constexpr org_kde_plasma_window_management_listener manager {
        showDesktopChanged, windowById, stackingOrder, stackingOrderUuids, windowByUuid
    };
    // Entries match the protocol's events by position. Unused events still get an empty function,
    // because libwayland aborts when an event arrives for a null entry.
    static constexpr org_kde_plasma_window_listener window {
        title, appId, state, desktopNumber, text, unmapped, initialState, parent, geometry, nothing, processId,
        text, text, menu, text, text, text,
    };
};

PlasmaWindows::PlasmaWindows(org_kde_plasma_window_management* manager)
    : manager_(manager)
{
    if (manager_)
        org_kde_plasma_window_management_add_listener(manager_, &Listeners::manager, this);
}

PlasmaWindows::~PlasmaWindows()
{
    // The base class still holds its list during this body. Destroying the objects may send
    // requests, so the connection must still be open.
    for (void* handle : handles())
        destroy(static_cast<org_kde_plasma_window*>(handle));
    // The manager itself belongs to the connection.
}

// The first set of flags says which to change, the second their new values: minimised is in the
// first alone, so it is cleared, and flags in neither stay as they are. True means sent, not
// granted.
bool PlasmaWindows::requestActivation(void* handle)
{
    // Active, and out of the minimised state if it was there.
    org_kde_plasma_window_set_state(static_cast<org_kde_plasma_window*>(handle),
        ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE | ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_MINIMIZED,
        ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
    return true;
}

} // namespace tovrinel
