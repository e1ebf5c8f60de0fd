/*
 * Keeps the list of windows that the protocol classes fill in, and decides from it which window to
 * activate. Listeners enter windows with add(), report activation through setActivated() and take
 * windows out with remove(); requests go the other way through the virtual requestActivation().
 * Two counters order events without a clock: one numbers activations, the other numbers changes in
 * either direction.
 */
#include "platform/wayland/ToplevelWindows.h"

#include "platform/wayland/ForeignToplevels.h"
#include "platform/wayland/PlasmaWindows.h"
#include "platform/wayland/WaylandConnection.h"

#include <algorithm>

namespace tovrinel {

std::unique_ptr<ToplevelWindows> ToplevelWindows::of(WaylandConnection& connection)
{
    // One list only: a compositor offering both would show each window twice.
    if (auto* wlr = connection.toplevelManager())
        return std::make_unique<ForeignToplevels>(wlr, connection.seat());
    if (auto* plasma = connection.plasmaWindowManagement())
        return std::make_unique<PlasmaWindows>(plasma);
    return std::make_unique<ForeignToplevels>(nullptr, nullptr);
}

ToplevelWindows::~ToplevelWindows() = default;

std::vector<const ToplevelWindows::Toplevel*> ToplevelWindows::toplevels() const
{
    std::vector<const Toplevel*> shown;
    for (const auto& toplevel : toplevels_) {
        if (toplevel->described && !toplevel->skipTaskbar)
            shown.push_back(toplevel.get());
    }
    return shown;
}

bool ToplevelWindows::activate(const std::string& appId)
{
    const Toplevel* chosen = nullptr;
    for (const Toplevel* toplevel : toplevels()) {
        // Later windows win ties: the newest of those never activated.
        if (toplevel->appId == appId && (!chosen || toplevel->lastActivated >= chosen->lastActivated))
            chosen = toplevel;
    }
    return chosen && requestActivation(chosen->handle);
}

ToplevelWindows::Toplevel& ToplevelWindows::add(void* handle)
{
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->handle = handle;
    // Each entry has its own allocation, so pointers to it stay valid when the vector grows.
    toplevels_.push_back(std::move(toplevel));
    return *toplevels_.back();
}

ToplevelWindows::Toplevel* ToplevelWindows::find(void* handle)
{
    for (auto& toplevel : toplevels_) {
        if (toplevel->handle == handle)
            return toplevel.get();
    }
    return nullptr;
}

// With A active after change 1, its loss is change 2 and is noted with lostAt_ 2. If B then
// becomes active, change 3 clears the note: the activation moved on and was not lost.
void ToplevelWindows::setActivated(Toplevel& toplevel, bool activated)
{
    if (activated == toplevel.activated)
        return;
    ++activationChanges_;
    if (activated) {
        toplevel.lastActivated = ++activations_;
        lostActivation_ = nullptr;
    } else {
        lostActivation_ = toplevel.handle;
        lostAt_ = activationChanges_;
    }
    toplevel.activated = activated;
}

void ToplevelWindows::restoreActivationLostSince(std::uint64_t since)
{
    // A loss at change 2 counts for a `since` of 1, but not for 2, which was read after it.
    if (!lostActivation_ || lostAt_ <= since)
        return;
    // Needed besides the note: when B's activation is told before A's loss, the note names A
    // although B is active.
    for (const auto& toplevel : toplevels_) {
        if (toplevel->activated)
            return;
    }
    void* handle = lostActivation_;
    // Cleared before asking, so one loss is answered at most once.
    lostActivation_ = nullptr;
    // Counted active again at once: the apps tab may be listed before the compositor answers,
    // and should not show the window's short loss.
    if (requestActivation(handle)) {
        // Set directly and not through setActivated(), so no count moves; the compositor's own
        // report of the same state then changes nothing.
        if (Toplevel* toplevel = find(handle))
            toplevel->activated = true;
    }
}

void ToplevelWindows::remove(void* handle)
{
    if (lostActivation_ == handle)
        lostActivation_ = nullptr;
    std::erase_if(toplevels_, [handle](const auto& toplevel) { return toplevel->handle == handle; });
}

std::vector<void*> ToplevelWindows::handles() const
{
    std::vector<void*> all;
    for (const auto& toplevel : toplevels_)
        all.push_back(toplevel->handle);
    return all;
}

} // namespace tovrinel
