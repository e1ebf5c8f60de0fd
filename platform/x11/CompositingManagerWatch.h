#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWindow;
struct xcb_connection_t;

namespace tovrinel {

// Whether a compositing manager runs on a window's X screen: someone owns the
// _NET_WM_CM_S<screen> selection. Follows it changing hands through XFixes. Off X11 it
// reports a compositor, since the platform then draws transparency itself. Also says when a
// compositing manager takes the selection, a new one in place of another included.
class CompositingManagerWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CompositingManagerWatch(QWindow& window, QObject* parent = nullptr);
    ~CompositingManagerWatch() override;

    bool isCompositing() const { return compositing_; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void compositingChanged(bool compositing);
    // Another client now owns the selection: a compositing manager that started after the
    // window was made.
    void compositorStarted();

private:
    xcb_connection_t* connection_ = nullptr;
    unsigned selection_ = 0;
    int selectionNotifyType_ = -1;
    bool compositing_ = true;
};

} // namespace tovrinel
