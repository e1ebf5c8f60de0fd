#pragma once

#include "platform/x11/X11StackingOrder.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QSocketNotifier;

namespace tovrinel {

// Keeps an override-redirect window above every managed window, fullscreen ones included,
// as a window manager would keep a panel: whenever one comes to lie above it, the window is
// restacked directly above the highest such one, so other clients' menus and popups stay
// above it. It follows the root's children on a connection of its own, because Qt folds
// the ConfigureNotify events of one window (the root, for all its children) into the last.
// Nothing waits on the server after the first reading of the tree.
class X11KeepAbove {
public:
    explicit X11KeepAbove(unsigned window);
    ~X11KeepAbove();
    X11KeepAbove(const X11KeepAbove&) = delete;
    X11KeepAbove& operator=(const X11KeepAbove&) = delete;

    // Reparents the window onto the root it is on, where it is: the server unmaps and maps
    // it again, on top, and says so. A compositing manager that learns of override-redirect
    // windows only as they are created or reparented onto the root (xfwm4's, started after
    // the window) takes it in then.
    void reparentInPlace();

    // Asks the server where the pointer is relative to the window, in its device pixels, and
    // tells `answer` once the reply is in (nothing: not on the window's screen). The question
    // already asked, if any, answers the later one.
    using PointerAnswer = std::function<void(std::optional<std::pair<int, int>>)>;
    void askPointer(PointerAnswer answer);

private:
    void readPointerAnswer();
    void readTree();
    void readManager();
    void readEvents();
    bool apply(const xcb_generic_event_t* event);
    void stayAbove();

    xcb_connection_t* connection_ = nullptr;
    unsigned window_;
    unsigned root_ = 0;
    unsigned checkAtom_ = 0;
    unsigned idMask_ = 0;
    unsigned managerBase_ = 0; // the identifier base of the window manager's client, if one runs
    int x_ = 0, y_ = 0; // the window's position, as the server last reported it
    X11StackingOrder stacking_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<unsigned> restacking_; // the sequence number of the restacking asked, until done
    unsigned pointerQuestion_ = 0; // the sequence number of the question asked
    PointerAnswer pointerAnswer_;
};

} // namespace tovrinel
