#pragma once

#include "core/records/Image.h"

#include <xcb/xcb.h>

#include <string>

namespace tovrinel {

// One client window as the registry last read it.
struct X11ClientWindow {
    xcb_window_t id = XCB_WINDOW_NONE;
    std::string instance;     // of WM_CLASS, as valid UTF-8; empty when unset
    std::string windowClass;  // of WM_CLASS, as valid UTF-8; empty when unset
    bool shownInTaskbar = false; // type normal (or none) and not kept off the taskbar
    ImagePtr icon;            // its _NET_WM_ICON nearest the drawn size; null when it has none, or while it decodes
    ImagePtr hintsIcon;       // without one, the picture of its WM_HINTS icon pixmap, or null
};

} // namespace tovrinel
