#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

struct xcb_connection_t;

namespace tovrinel {

// Says when the X server's screen configuration changed, from the server's own events on
// Qt's connection: RandR's notifications for the frame buffer, outputs and CRTCs, and the
// root's ConfigureNotify, the only word the server sends when a monitor is added or removed
// (Qt's own screens may follow that late, in another order, or not at all). Does nothing
// off X11.
class X11ScreenChangeWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit X11ScreenChangeWatch(QObject* parent = nullptr);
    ~X11ScreenChangeWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void changed();

private:
    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    int randrEvents_ = -1; // RandR's first event code
};

} // namespace tovrinel
