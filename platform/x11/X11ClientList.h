#pragma once

#include "platform/x11/NetWmIconWorker.h"
#include "platform/x11/WmHintsIcon.h"
#include "platform/x11/X11ClientWindow.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace tovrinel {

class X11Connection;

// The window manager's client windows as the island knows them, kept current from the X
// server's property events: _NET_CLIENT_LIST and _NET_ACTIVE_WINDOW on the root window, and on
// each client its class, type, state, process, leader and icon (_NET_WM_ICON, else the pixmap
// of WM_HINTS, as window managers and panels show it). catchUp() takes in the events
// that arrived and reads again only what they say changed, so that when nothing changed it
// makes no round trip to the server at all. A window that went away between its event and its
// reading is simply gone; a window manager that restarts rewrites the list, which is read again.
//
// A _NET_WM_ICON is decoded on the decoding worker thread (see NetWmIconWorker): until its
// picture is published the window shows what it would without one, and the publication
// changes the picture. Without a Qt application there is no thread to publish on, and so no
// _NET_WM_ICON.
class X11ClientList {
public:
    X11ClientList(std::shared_ptr<X11Connection> x);
    ~X11ClientList();
    X11ClientList(const X11ClientList&) = delete;
    X11ClientList& operator=(const X11ClientList&) = delete;

    struct Client {
        X11ClientWindow window;
        std::int32_t pid = 0;                  // see windowProcess; 0 when unknown
        xcb_window_t leader = XCB_WINDOW_NONE; // WM_CLIENT_LEADER
    };

    // Brings the picture up to date. Icons are decoded nearest iconPixelSize; another size
    // reads them again.
    void catchUp(int iconPixelSize);
    // Changes whenever the picture changed.
    std::uint64_t generation() const { return generation_; }
    // Called on the main thread when a window's decoded icon changed the picture.
    void setOnIconDecoded(std::function<void()> decoded) { onIconDecoded_ = std::move(decoded); }
    // Whether every icon read is decoded and published: for tests and one-shot readers.
    bool iconsDecoded() const { return icons_.isIdle() && !iconsWaitForRoom_; }

    // In the order of the window manager's list.
    std::vector<Client> clients() const;
    // The active window while it is one of the clients; none otherwise (a window manager may
    // still name a window that just went).
    xcb_window_t activeWindow() const { return known_.contains(active_) ? active_ : xcb_window_t(XCB_WINDOW_NONE); }

private:
    struct Known {
        Client client;
        bool propertiesChanged = true;
        bool netIconChanged = true;
        bool hintsChanged = true;
        ImagePtr netIcon;        // of _NET_WM_ICON, which comes first; null while it decodes
        WmHintsIcon hintsIcon;   // of WM_HINTS, read only while there is no _NET_WM_ICON
        ImagePtr hintsPicture;
        bool hintsPictureRead = false; // hintsPicture is the picture of hintsIcon
    };
    void takeInEvents();
    void readRoot();
    void readClients(int iconPixelSize);
    // Hands the icons to be read to the worker, as far as it has room; the windows handed.
    std::vector<xcb_window_t> readIcons();
    void readHintsPictures(const std::vector<xcb_window_t>& windows);
    // The window's icon or, without one, its WM_HINTS picture, into its client record.
    void showIcon(Known& known);
    void forget(xcb_window_t window);
    void iconDecoded(xcb_window_t window, ImagePtr icon);
    void readIconsThatWaited();

    std::shared_ptr<X11Connection> x_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::vector<xcb_window_t> order_;
    std::map<xcb_window_t, Known> known_;
    xcb_window_t active_ = XCB_WINDOW_NONE;
    bool listChanged_ = true;
    bool activeChanged_ = true;
    bool changed_ = true;
    std::uint64_t generation_ = 0;
    int iconPixelSize_ = 0;
    NetWmIconWorker icons_ { [this](xcb_window_t window, ImagePtr icon) { iconDecoded(window, std::move(icon)); }, [this] { readIconsThatWaited(); } };
    bool iconsWaitForRoom_ = false; // some icons are still to be read once the worker has room
    std::function<void()> onIconDecoded_;
};

} // namespace tovrinel
