#pragma once

#include "core/ports/ApplicationRegistry.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace tovrinel {

class DesktopEntryIndex;
class ThemeIcons;
class X11ClientList;
class X11Connection;
class X11RunningApplication;

// The running applications of the X display in $DISPLAY, from the window manager's EWMH
// client list: one entry per process that shows a client window, in the order the first
// window of each was mapped. A window's process is what the X server knows of its client,
// else its _NET_WM_PID (see windowProcess); windows whose process cannot be known are
// grouped by their WM_CLIENT_LEADER (else stand alone) under process id 0, and are never
// regular. Without a display, or without a window manager that publishes the list, there are
// no applications.
//
// The windows are followed from the server's events (see X11ClientList), and the entries are
// made again only when something changed, so a listing when nothing changed costs no round
// trip to the server.
class X11ApplicationRegistry : public ApplicationRegistry {
public:
    // Icons for the 36-point drawn size at the primary screen's scale of the moment (1 without
    // a Qt Gui application), names from the standard desktop-entry folders.
    X11ApplicationRegistry();
    // The same, on a connection that is already open (until it breaks) and with an index of
    // the desktop entries that is shared or already being read; either may be null.
    X11ApplicationRegistry(std::shared_ptr<X11Connection> connection, std::shared_ptr<DesktopEntryIndex> applications);
    // Icons nearest iconPixelSize pixels, names from these folders only; theme icons from the
    // standard icon folders either way.
    X11ApplicationRegistry(int iconPixelSize, std::vector<std::filesystem::path> applicationFolders);
    ~X11ApplicationRegistry() override;

    std::vector<RunningApplicationPtr> runningApplications() override;
    // Nothing for 0, for a process that shows no listed window, or one that has ended.
    RunningApplicationPtr runningApplication(std::int32_t processIdentifier) override;
    // From the entry's Icon, at the scale of the applications' icons.
    ImagePtr desktopEntryIcon(std::string_view desktopEntry, double points) override;

    // Theme icons and windows' _NET_WM_ICONs are decoded on the decoding worker thread; called on
    // the main thread when one is published, so that a refresh shows it.
    void onIconDecoded(std::function<void()> decoded);
    // Whether every theme icon asked for is published: for tests and one-shot readers.
    bool iconsDecoded() const;

    // How many replies of the server were waited for so far, for the benchmarks.
    std::uint64_t repliesAwaited() const;

private:
    X11Connection* connection();
    const std::vector<std::shared_ptr<X11RunningApplication>>& applications();
    int iconPixelSize() const;
    void refreshEntries();

    std::shared_ptr<X11Connection> x_;
    std::shared_ptr<X11ClientList> clients_;
    std::uint64_t builtFrom_ = 0; // the generation of the picture apps_ were made from
    std::vector<std::shared_ptr<X11RunningApplication>> apps_;
    std::shared_ptr<DesktopEntryIndex> desktop_;
    std::shared_ptr<ThemeIcons> icons_;
    std::function<void()> decoded_;
    int iconPixelSize_; // 0: follow the screen's scale
};

} // namespace tovrinel
