#pragma once

#include "core/ports/ApplicationRegistry.h"
#include "platform/x11/X11ClientWindow.h"
#include "platform/x11/X11Property.h"

#include <memory>
#include <vector>

namespace tovrinel {

struct DesktopEntry;
class DesktopEntryIndex;
class ProcessWatch;
class ThemeIcons;
class X11ClientList;
class X11Connection;

// One application process with its client windows, as the registry knew them when it made the
// entry: what the windows say of themselves (class, type, state, icon) stays as it was read.
// Whether one of them is active comes from the registry's current picture of the windows,
// whether the process has ended from /proc, and the activation goes to the server.
class X11RunningApplication : public RunningApplication {
public:
    X11RunningApplication(std::shared_ptr<X11Connection> x, std::shared_ptr<X11ClientList> clients,
        std::shared_ptr<const DesktopEntryIndex> desktop, std::shared_ptr<ThemeIcons> icons, std::int32_t pid,
        std::vector<X11ClientWindow> windows, int iconPixelSize);
    ~X11RunningApplication() override;

    // Players are found over MPRIS, never among windows.
    std::optional<std::string> bundleIdentifier() const override { return std::nullopt; }
    // Regular when one of its windows is of type normal (or has no type) and is not kept off
    // the taskbar; accessory otherwise, and always for our own process and for windows of an
    // unknown process (0), which nothing could look up again.
    ActivationPolicy activationPolicy() const override;
    // The process has ended (gone, or a zombie) while its window is still listed.
    bool isTerminated() const override;
    // One of its windows is the window manager's active window.
    bool isActive() const override;
    // The localised name of the desktop entry that matches its windows' WM_CLASS, else the
    // window class itself.
    std::optional<std::string> localizedName() const override;
    std::int32_t processIdentifier() const override { return pid_; }
    // As window managers and panels show it: its windows' _NET_WM_ICON nearest the drawn size,
    // else the picture of their WM_HINTS icon pixmap (classic X programs give only that), else
    // its desktop entry's icon from the icon theme.
    ImagePtr icon() const override;
    // Asks the window manager, as a pager would, to activate its topmost window. The options
    // make no difference: a pager's request always brings the window forward.
    bool activate(unsigned options) override;

    const std::vector<X11ClientWindow>& windows() const { return windows_; }

private:
    std::shared_ptr<const DesktopEntry> desktopEntry() const;
    struct RootView {
        std::optional<X11Property> property;
        std::vector<xcb_window_t> liveWindows;
    };
    RootView rootPropertyWithLiveWindows(xcb_atom_t property, std::uint32_t maxValues) const;

    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<X11ClientList> clients_;
    std::shared_ptr<const DesktopEntryIndex> desktop_;
    std::shared_ptr<ThemeIcons> icons_;
    std::int32_t pid_;
    std::unique_ptr<ProcessWatch> process_;
    std::vector<X11ClientWindow> windows_;
    int iconPixelSize_;
};

} // namespace tovrinel
