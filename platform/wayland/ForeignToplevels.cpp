/*
 * Turns the events of the wlr foreign-toplevel protocol into the window list kept by the base
 * class. The manager announces a window as a handle, and that handle gets its own listener, whose
 * events look up the entry by handle and fill it in. The listeners carry a plain pointer to this
 * object, so it must keep its address while events are dispatched.
 */
#include "platform/wayland/ForeignToplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

#include <wayland-client.h>

namespace tovrinel {

struct ForeignToplevels::Listeners {
    static ForeignToplevels& list(void* data) { return *static_cast<ForeignToplevels*>(data); }

    static void added(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
    {
        list(data).add(handle);
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &Listeners::handle, data);
    }
    // No more windows will be told; the connection still owns the manager.
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*) { list(data).manager_ = nullptr; }

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* id)
    {
        if (Toplevel* toplevel = list(data).find(handle))
            toplevel->appId = id ? id : "";
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states)
    {
        Toplevel* toplevel = list(data).find(handle);
        if (!toplevel)
            return;
        bool activated = false;
        // The array's size is in bytes: 8 bytes are two states. The event lists the states that
        // hold now, so a list without the activated one, even an empty list, makes the window
        // inactive.
        const auto* values = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
            activated |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        list(data).setActivated(*toplevel, activated);
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        if (Toplevel* toplevel = list(data).find(handle))
            toplevel->described = true;
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        // The entry goes first, so the list never holds a destroyed handle.
        list(data).remove(handle);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    // The functions stand in the protocol's event order. Ignored events need one too: libwayland
    // aborts when an event meets a null entry.
    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager { added, finished };
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handle { title, appId, outputEnter, outputLeave, state, done, closed, parent };
};

ForeignToplevels::ForeignToplevels(zwlr_foreign_toplevel_manager_v1* manager, wl_seat* seat)
    : manager_(manager)
    , seat_(seat)
{
    if (manager_)
        zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &Listeners::manager, this);
}

ForeignToplevels::~ForeignToplevels()
{
    // Once its handle is destroyed, no event for that window reaches this object.
    for (void* handle : handles())
        zwlr_foreign_toplevel_handle_v1_destroy(static_cast<zwlr_foreign_toplevel_handle_v1*>(handle));
    // The manager itself belongs to the connection.
}

bool ForeignToplevels::requestActivation(void* handle)
{
    // The protocol activates a window on behalf of a seat. True means only that the request was
    // made; the outcome arrives as a state event.
    if (!seat_)
        return false;
    zwlr_foreign_toplevel_handle_v1_activate(static_cast<zwlr_foreign_toplevel_handle_v1*>(handle), seat_);
    return true;
}

} // namespace tovrinel
