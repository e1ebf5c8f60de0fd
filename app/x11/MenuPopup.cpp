/*
 * Shows a menu's view host in a frameless popup window, with a child view for painting and input
 * and an accessibility bridge to the same host. The first hide reports the end to the owner.
 */
#include "app/x11/MenuPopup.h"

#include "app/PanelMenu.h"
#include "platform/a11y/QtAccessibilitySwitch.h"

#include <QAccessible>

#include <QPainterPath>

namespace tovrinel {

MenuPopup::MenuPopup(PanelMenu& menu, QPoint topLeft, bool shaped, std::function<void()> closed)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint | Qt::X11BypassWindowManagerHint)
    , view_(menu.host(), this)
    , accessibility_(menu.host(),
          ui::HostAccessibility::Surface {
              .object = &view_,
              .window = [this] { return windowHandle(); },
              .origin = [this] { return QPointF(view_.mapToGlobal(QPoint(0, 0))); },
              .showMenu = {},
              .parent = [this] { return QAccessible::queryAccessibleInterface(this); },
              .served = QtAccessibilitySwitch::isOn,
          })
    , closed_(std::move(closed))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // close() deletes the widget, so a plain pointer to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size = menu.frame().size().toSize();
    setGeometry(QRect(topLeft, size));
    view_.setGeometry(QRect(QPoint(0, 0), size));
    // A mask keeps or drops whole pixels, so these corners get no smooth edge.
    if (shaped) {
        QPainterPath box;
        box.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), PanelMenu::cornerRadius, PanelMenu::cornerRadius);
        setMask(QRegion(box.toFillPolygon().toPolygon()));
    }
}

void MenuPopup::hideEvent(QHideEvent*)
{
    // Emptied before the call, so a second hide, even one the callback sets off, reports nothing.
    if (auto closed = std::exchange(closed_, {}))
        closed();
}

} // namespace tovrinel
