#include "platform/wayland/ForeignToplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client.h"

#include <wayland-client.h>

#include <algorithm>

namespace tovrinel {

struct ForeignToplevels::Listeners {
    static void added(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto& list = *static_cast<ForeignToplevels*>(data);
        auto toplevel = std::make_unique<Toplevel>();
        toplevel->handle = handle;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &Listeners::handle, &list);
        list.toplevels_.push_back(std::move(toplevel));
    }
    // No more windows will be told; the connection still owns the manager.
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*) { static_cast<ForeignToplevels*>(data)->manager_ = nullptr; }

    static Toplevel* find(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto& list = *static_cast<ForeignToplevels*>(data);
        for (auto& toplevel : list.toplevels_) {
            if (toplevel->handle == handle)
                return toplevel.get();
        }
        return nullptr;
    }
    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* id)
    {
        if (Toplevel* toplevel = find(data, handle))
            toplevel->appId = id ? id : "";
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states)
    {
        Toplevel* toplevel = find(data, handle);
        if (!toplevel)
            return;
        bool activated = false;
        const auto* values = static_cast<const std::uint32_t*>(states->data);
        for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i)
            activated |= values[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        if (activated && !toplevel->activated)
            toplevel->lastActivated = ++static_cast<ForeignToplevels*>(data)->activations_;
        toplevel->activated = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        if (Toplevel* toplevel = find(data, handle))
            toplevel->described = true;
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto& list = *static_cast<ForeignToplevels*>(data);
        std::erase_if(list.toplevels_, [handle](const auto& toplevel) { return toplevel->handle == handle; });
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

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
    for (auto& toplevel : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    // The manager itself belongs to the connection.
}

std::vector<const ForeignToplevels::Toplevel*> ForeignToplevels::toplevels() const
{
    std::vector<const Toplevel*> described;
    for (const auto& toplevel : toplevels_) {
        if (toplevel->described)
            described.push_back(toplevel.get());
    }
    return described;
}

bool ForeignToplevels::activate(const std::string& appId)
{
    const Toplevel* chosen = nullptr;
    for (const Toplevel* toplevel : toplevels()) {
        // Later windows win ties: the newest of those never activated.
        if (toplevel->appId == appId && (!chosen || toplevel->lastActivated >= chosen->lastActivated))
            chosen = toplevel;
    }
    if (!chosen || !seat_)
        return false;
    zwlr_foreign_toplevel_handle_v1_activate(chosen->handle, seat_);
    return true;
}

} // namespace tovrinel
