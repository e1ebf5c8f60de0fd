/*
 * Describes one app id from values fixed at construction, so its active flag and identifier never
 * change; only activate() turns to the toplevel list, which is held by reference and must outlive
 * this object.
 */
#include "platform/wayland/WaylandRunningApplication.h"

#include "platform/wayland/ToplevelWindows.h"
#include "platform/xdg/DesktopEntry.h"
#include "platform/xdg/ThemeIcons.h"

namespace tovrinel {

WaylandRunningApplication::WaylandRunningApplication(ToplevelWindows& toplevels, std::string appId, std::int32_t identifier,
    bool active, std::shared_ptr<const DesktopEntry> entry, std::shared_ptr<ThemeIcons> icons, int iconPixelSize)
    : toplevels_(toplevels)
    , appId_(std::move(appId))
    , identifier_(identifier)
    , active_(active)
    , entry_(std::move(entry))
    , icons_(std::move(icons))
    , iconPixelSize_(iconPixelSize)
{
}

std::optional<std::string> WaylandRunningApplication::localizedName() const
{
    if (entry_)
        return std::string(entry_->localizedName(DesktopEntry::messagesLocale()));
    // With no desktop entry the app id itself serves as the name, and an empty one yields no name.
    if (appId_.empty())
        return std::nullopt;
    return appId_;
}

ImagePtr WaylandRunningApplication::icon() const
{
    // Entry and icon source may each be null; either way there is no picture.
    return entry_ && icons_ ? icons_->icon(entry_->icon, iconPixelSize_) : nullptr;
}

bool WaylandRunningApplication::activate(unsigned) { return toplevels_.activate(appId_); }

} // namespace tovrinel
