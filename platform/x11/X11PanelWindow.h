#pragma once

#include <QAbstractNativeEventFilter>
#include <QRegion>

#include <memory>
#include <optional>

class QWindow;
struct xcb_connection_t;

namespace tovrinel {

// The X11 side of the island's window: the EWMH hints that keep it above other windows and
// panels on every workspace without a taskbar or pager entry, and its shapes. Shapes are
// given in the window's logical coordinates and sent in device pixels. Off X11 (another Qt
// platform) every call does nothing.
class X11PanelWindow final : public QAbstractNativeEventFilter {
public:
    // Makes the native window if there is none yet.
    explicit X11PanelWindow(QWindow& window);
    ~X11PanelWindow() override;
    X11PanelWindow(const X11PanelWindow&) = delete;
    X11PanelWindow& operator=(const X11PanelWindow&) = delete;

    bool isAvailable() const { return connection_ != nullptr; }

    // A dock that is above, sticky and skips taskbar and pager, on all desktops, and takes
    // no keyboard focus. Call it before the window is first shown: window managers read
    // these as it is mapped.
    void applyPanelHints();

    // Where the pointer reaches the window; everywhere else goes to the windows beneath.
    void setInputShape(const QRegion& region);
    // What of the window is shown at all; nothing means all of it.
    void setBoundingShape(const std::optional<QRegion>& region);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void setShape(int kind, const QRegion& region);
    void dropTakeFocus();
    void passInputShapeToFrame();

    QWindow& window_;
    xcb_connection_t* connection_ = nullptr;
    unsigned windowId_ = 0;
    unsigned root_ = 0;
    unsigned frame_ = 0; // the window manager's frame around ours, if it has one
    struct Atoms;
    std::unique_ptr<Atoms> atoms_;
};

} // namespace tovrinel
