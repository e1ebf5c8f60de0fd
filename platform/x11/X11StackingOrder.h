#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tovrinel {

// The stacking order of the root window's children as the X server reports it through
// SubstructureNotify, kept from one reading of the tree and the events after it, so that
// a question about it never waits on the server. Bottom first.
class X11StackingOrder {
public:
    using Window = std::uint32_t;

    struct Entry {
        Window window = 0;
        bool overrideRedirect = false; // menus, tooltips and other windows no manager stacks
        bool mapped = false;
    };

    void reset(std::vector<Entry> bottomToTop) { entries_ = std::move(bottomToTop); }

    void created(Window window, bool overrideRedirect); // on top, unmapped
    void destroyed(Window window); // or reparented away from the root
    void reparentedToRoot(Window window, bool overrideRedirect, bool mapped); // on top
    void mapped(Window window, bool overrideRedirect);
    void unmapped(Window window);
    // Restacked or just moved: directly above `below`, or at the bottom when there is none.
    void configured(Window window, std::optional<Window> below, bool overrideRedirect);
    void circulated(Window window, bool onTop);

    // The highest shown window that a window manager stacks and that lies above `window`:
    // one that is not override-redirect, or one of the manager's own (some managers, fluxbox
    // among them, make their frames override-redirect). A manager's windows are those of
    // its client: their identifiers share the client's base. Nothing when no such window
    // covers it, or `window` is not a shown child of the root.
    std::optional<Window> highestManagedAbove(Window window, Window managerBase, Window idMask) const;

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry>::iterator find(Window window);
    Entry take(Window window, bool overrideRedirect);

    std::vector<Entry> entries_;
};

} // namespace tovrinel
