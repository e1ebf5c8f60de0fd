/*
 * Fixes the window's flags, focus rules and size at construction, then sorts close events by their
 * origin.
 */
#include "app/x11/PanelWidget.h"

#include <QCloseEvent>

namespace tovrinel {

PanelWidget::PanelWidget(QSize size)
    : QWidget(nullptr,
          Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
              | Qt::NoDropShadowWindowHint | Qt::X11BypassWindowManagerHint)
{
    setWindowTitle(QStringLiteral("Tovrinel"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(size);
}

void PanelWidget::closeEvent(QCloseEvent* event)
{
    // Spontaneous events come from the window system; the program's own close() is not spontaneous
    // and takes QWidget's default path.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}

} // namespace tovrinel
