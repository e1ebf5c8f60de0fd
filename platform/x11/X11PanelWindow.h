#pragma once

#include <QPointF>
#include <QRegion>

#include <functional>

#include <memory>
#include <optional>

class QWindow;
struct xcb_connection_t;

namespace tovrinel {

class X11KeepAbove;
class X11LeavePosition;

// The X11 side of the island's window. The window is override-redirect: no window manager
// frames, places, tiles, focuses or restacks it, so it looks and behaves the same under
// every manager, and a manager that restarts has nothing of it to lose. What a manager
// would do for a panel it does itself: it stays above every managed window (X11KeepAbove).
// Its hints still describe it, for compositors and tools: a dock on all desktops, above,
// sticky, outside taskbar and pager, taking no focus, casting no compositor shadow. The input
// shape is given in the window's device pixels, as the pointer is hit-tested there; the
// bounding shape in logical coordinates, sent outward to whole device pixels. Off X11
// (another Qt platform) every call does nothing.
class X11PanelWindow final {
public:
    // Makes the native window if there is none yet.
    explicit X11PanelWindow(QWindow& window);
    ~X11PanelWindow();
    X11PanelWindow(const X11PanelWindow&) = delete;
    X11PanelWindow& operator=(const X11PanelWindow&) = delete;

    bool isAvailable() const { return connection_ != nullptr; }

    // Call it before the window is first shown.
    void applyPanelHints();

    // Where the pointer reaches the window, in device pixels; everywhere else goes to the
    // windows beneath.
    void setInputShape(const QRegion& pixels);
    // What of the window is shown at all; nothing means all of it.
    void setBoundingShape(const std::optional<QRegion>& region);
    // Shows the window to a compositing manager that started after it (see
    // X11KeepAbove::reparentInPlace).
    void introduceToCompositor();

    // Where the pointer last left the window, in logical coordinates of the window.
    std::optional<QPointF> lastLeave() const;
    // Asks where the pointer is now, in logical coordinates of the window, without waiting:
    // `answer` is called once the server replies (nothing: not on the window's screen).
    void askPointer(std::function<void(std::optional<QPointF>)> answer);

private:
    void setShape(int kind, const QRegion& region, double scale);
    void dropTakeFocus();

    QWindow& window_;
    xcb_connection_t* connection_ = nullptr;
    unsigned windowId_ = 0;
    struct Atoms;
    std::unique_ptr<Atoms> atoms_;
    std::unique_ptr<X11KeepAbove> keepAbove_;
    std::unique_ptr<X11LeavePosition> leaves_;
};

} // namespace tovrinel
