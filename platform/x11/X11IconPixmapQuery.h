#pragma once

#include "platform/x11/WmHintsIcon.h"
#include "platform/x11/X11Connection.h"

#include <optional>

namespace tovrinel {

// The questions for the picture of a window's WM_HINTS icon, in two steps: the sizes and
// depths of its pixmap and mask, then their pixels. Each step is asked for every window before
// any is answered, so that the icons of all windows come in two round trips, as window managers
// read them (GetGeometry, then GetImage).
class X11IconPixmapQuery {
public:
    // Asks for the sizes.
    X11IconPixmapQuery(X11Connection& x, WmHintsIcon icon);
    // Takes in the sizes and asks for the pixels of what keeps within the budget.
    void askPixels(X11Connection& x);
    // The picture; null when the pixmap is gone, larger than the budget, or of a depth the
    // server has no true-colour visual for.
    ImagePtr answer(X11Connection& x);

private:
    struct Drawable {
        xcb_pixmap_t id = XCB_PIXMAP_NONE;
        std::optional<xcb_get_geometry_cookie_t> sizeAsked;
        std::optional<xcb_get_geometry_reply_t> size;
        std::optional<xcb_get_image_cookie_t> pixelsAsked;
    };
    Drawable pixmap_, mask_;
};

} // namespace tovrinel
