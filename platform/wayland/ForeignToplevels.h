#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct wl_seat;
struct zwlr_foreign_toplevel_handle_v1;
struct zwlr_foreign_toplevel_manager_v1;

namespace tovrinel {

// The compositor's toplevel windows as the wlr foreign-toplevel protocol tells them, kept up
// to date from its events: each window's app id, whether it is the activated one, and the
// order in which windows were last activated. Reading it never asks the compositor.
class ForeignToplevels {
public:
    struct Toplevel {
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        std::string appId;
        bool activated = false;
        std::uint64_t lastActivated = 0; // 0: never seen activated
        bool described = false; // the compositor sent its first "done"
    };

    // Follows the manager's windows; nothing when the compositor offers none (null).
    ForeignToplevels(zwlr_foreign_toplevel_manager_v1* manager, wl_seat* seat);
    ~ForeignToplevels();
    ForeignToplevels(const ForeignToplevels&) = delete;
    ForeignToplevels& operator=(const ForeignToplevels&) = delete;

    // Described windows, oldest first.
    std::vector<const Toplevel*> toplevels() const;
    // Asks the compositor to activate the window of that app id it activated last, else its
    // newest one; false when it has none.
    bool activate(const std::string& appId);

private:
    struct Listeners;

    zwlr_foreign_toplevel_manager_v1* manager_;
    wl_seat* seat_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::uint64_t activations_ = 0;
};

} // namespace tovrinel
