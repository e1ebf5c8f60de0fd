#pragma once

#include "platform/wayland/ToplevelWindows.h"

struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;

namespace tovrinel {

// The toplevel windows as wlroots compositors tell them, through wlr foreign-toplevel
// management.
class ForeignToplevels : public ToplevelWindows {
public:
    // Follows the manager's windows; nothing when the compositor offers none (null).
    ForeignToplevels(zwlr_foreign_toplevel_manager_v1* manager, wl_seat* seat);
    ~ForeignToplevels() override;

private:
    struct Listeners;
    bool requestActivation(void* handle) override;

    zwlr_foreign_toplevel_manager_v1* manager_;
    wl_seat* seat_;
};

} // namespace tovrinel
