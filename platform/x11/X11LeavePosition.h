#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>

#include <optional>

namespace tovrinel {

// Where the pointer was when it last left a window, in the window's device pixels: Qt tells
// a widget that the pointer left, not where it went. Read from the crossing events on Qt's
// own connection, XInput 2's (which Qt asks for) and the core protocol's.
class X11LeavePosition final : public QAbstractNativeEventFilter {
public:
    explicit X11LeavePosition(unsigned window);
    ~X11LeavePosition() override;
    X11LeavePosition(const X11LeavePosition&) = delete;
    X11LeavePosition& operator=(const X11LeavePosition&) = delete;

    std::optional<QPoint> lastLeave() const { return last_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    unsigned window_;
    int xinput_ = -1; // the extension's major opcode, if the server has it
    std::optional<QPoint> last_;
};

} // namespace tovrinel
