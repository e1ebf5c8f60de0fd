/*
 * Keeps the root's children in a list that the event methods edit one event at a time, so they
 * must be called in the order the server sent the events. A window that is added or moved is first
 * looked up or taken out, so no event lists it twice. Events about unknown windows are tolerated:
 * they add the window where its place can be told or guessed, and are ignored otherwise.
 */
#include "platform/x11/X11StackingOrder.h"

#include <algorithm>

namespace tovrinel {

std::vector<X11StackingOrder::Entry>::iterator X11StackingOrder::find(Window window)
{
    return std::find_if(entries_.begin(), entries_.end(), [window](const Entry& e) { return e.window == window; });
}

// Removes the window's entry, if any, and returns one for the caller to insert again: the mapped
// state is carried over, the override-redirect flag is the new one. Iterators found before the
// call are no longer valid after it.
X11StackingOrder::Entry X11StackingOrder::take(Window window, bool overrideRedirect)
{
    Entry entry { window, overrideRedirect, false };
    if (auto it = find(window); it != entries_.end()) {
        entry.mapped = it->mapped;
        entries_.erase(it);
    }
    return entry;
}

void X11StackingOrder::created(Window window, bool overrideRedirect)
{
    // The result is dropped on purpose: a new window starts unmapped, whatever an old entry with
    // its identifier said.
    take(window, overrideRedirect);
    entries_.push_back({ window, overrideRedirect, false });
}

void X11StackingOrder::destroyed(Window window)
{
    if (auto it = find(window); it != entries_.end())
        entries_.erase(it);
}

void X11StackingOrder::reparentedToRoot(Window window, bool overrideRedirect, bool mapped)
{
    Entry entry = take(window, overrideRedirect);
    entry.mapped = mapped;
    entries_.push_back(entry);
}

void X11StackingOrder::mapped(Window window, bool overrideRedirect)
{
    auto it = find(window);
    if (it == entries_.end()) {
        // An event whose creation came before our reading of the tree: on top is where
        // the server puts a new window.
        entries_.push_back({ window, overrideRedirect, true });
        return;
    }
    it->overrideRedirect = overrideRedirect;
    it->mapped = true;
}

void X11StackingOrder::unmapped(Window window)
{
    if (auto it = find(window); it != entries_.end())
        it->mapped = false;
}

void X11StackingOrder::configured(Window window, std::optional<Window> below, bool overrideRedirect)
{
    Entry entry = take(window, overrideRedirect);
    auto at = entries_.begin();
    if (below) {
        at = find(*below);
        // A sibling we never heard of: the order is stale, and on top is the safe guess
        // (it makes the panel raise itself once more, never less).
        at = at == entries_.end() ? entries_.end() : at + 1;
    }
    // The window was taken out before the sibling was looked up, so the position fits the
    // shortened list: in 1 2 3 4, putting 1 above 3 leaves 2 3 4 and then gives 2 3 1 4.
    entries_.insert(at, entry);
}

void X11StackingOrder::circulated(Window window, bool onTop)
{
    auto it = find(window);
    if (it == entries_.end())
        return;
    const Entry entry = *it;
    entries_.erase(it);
    entries_.insert(onTop ? entries_.end() : entries_.begin(), entry);
}

std::optional<X11StackingOrder::Window> X11StackingOrder::highestManagedAbove(Window window, Window managerBase, Window idMask) const
{
    const auto self = std::find_if(entries_.begin(), entries_.end(), [window](const Entry& e) { return e.window == window; });
    if (self == entries_.end() || !self->mapped)
        return std::nullopt;
    // Walks down from the top; it.base() - 1 is the entry `it` stands on, so the loop ends at the
    // window itself.
    for (auto it = entries_.rbegin(); it.base() - 1 != self; ++it) {
        // With a mask of 0x1fffff, window 0x1400007 has the base 0x1400000. A managerBase of 0
        // matches no window.
        const bool managers = managerBase != 0 && (it->window & ~idMask) == managerBase;
        if (it->mapped && (!it->overrideRedirect || managers))
            return it->window;
    }
    return std::nullopt;
}

} // namespace tovrinel
