/*
 * Forwards each question to the wrapped X11 application and differs only in activation, where the
 * compositor's toplevels are asked first. The wrapped pointer is used without a check, so it must
 * be set, and the toplevel list must outlive this object.
 */
#include "platform/wayland/XWaylandRunningApplication.h"

#include "platform/wayland/ToplevelWindows.h"
#include "platform/x11/X11RunningApplication.h"

namespace tovrinel {

XWaylandRunningApplication::XWaylandRunningApplication(std::shared_ptr<X11RunningApplication> x11, ToplevelWindows& toplevels)
    : x11_(std::move(x11))
    , toplevels_(toplevels)
{
}

std::optional<std::string> XWaylandRunningApplication::bundleIdentifier() const { return x11_->bundleIdentifier(); }
ActivationPolicy XWaylandRunningApplication::activationPolicy() const { return x11_->activationPolicy(); }
bool XWaylandRunningApplication::isTerminated() const { return x11_->isTerminated(); }
bool XWaylandRunningApplication::isActive() const { return x11_->isActive(); }
std::optional<std::string> XWaylandRunningApplication::localizedName() const { return x11_->localizedName(); }
std::int32_t XWaylandRunningApplication::processIdentifier() const { return x11_->processIdentifier(); }
ImagePtr XWaylandRunningApplication::icon() const { return x11_->icon(); }

bool XWaylandRunningApplication::activate(unsigned options)
{
    // Windows are tried in the order x11_ lists them, class before instance, and the first name
    // that activates something ends the search. Empty names are passed over.
    for (const auto& window : x11_->windows()) {
        for (const std::string* name : { &window.windowClass, &window.instance }) {
            if (!name->empty() && toplevels_.activate(*name))
                return true;
        }
    }
    return x11_->activate(options);
}

} // namespace tovrinel
