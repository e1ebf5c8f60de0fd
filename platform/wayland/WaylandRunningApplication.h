#pragma once

#include "core/ports/ApplicationRegistry.h"

#include <memory>
#include <string>

namespace tovrinel {

struct DesktopEntry;
class ThemeIcons;
class ToplevelWindows;

// The native windows of one app id, as the registry found them.
class WaylandRunningApplication : public RunningApplication {
public:
    WaylandRunningApplication(ToplevelWindows& toplevels, std::string appId, std::int32_t identifier, bool active,
        std::shared_ptr<const DesktopEntry> entry, std::shared_ptr<ThemeIcons> icons, int iconPixelSize);

    std::optional<std::string> bundleIdentifier() const override { return std::nullopt; }
    ActivationPolicy activationPolicy() const override { return ActivationPolicy::regular; }
    bool isTerminated() const override { return false; }
    bool isActive() const override { return active_; }
    std::optional<std::string> localizedName() const override;
    std::int32_t processIdentifier() const override { return identifier_; }
    ImagePtr icon() const override;
    // Activates the window of the app id the compositor activated last.
    bool activate(unsigned options) override;

private:
    ToplevelWindows& toplevels_;
    std::string appId_;
    std::int32_t identifier_;
    bool active_;
    std::shared_ptr<const DesktopEntry> entry_;
    std::shared_ptr<ThemeIcons> icons_;
    int iconPixelSize_;
};

} // namespace tovrinel
