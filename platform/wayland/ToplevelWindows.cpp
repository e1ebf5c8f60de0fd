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

void ToplevelWindows::setActivated(Toplevel& toplevel, bool activated)
{
    if (activated && !toplevel.activated)
        toplevel.lastActivated = ++activations_;
    toplevel.activated = activated;
}

void ToplevelWindows::remove(void* handle)
{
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
