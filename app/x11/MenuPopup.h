#pragma once

#include "app/x11/HostingView.h"
#include "ui/access/HostAccessibility.h"

#include <QWidget>

#include <functional>

namespace tovrinel {

class PanelMenu;

// The open menu as a window of its own on X11: an override-redirect popup that holds the
// pointer and the keyboard while it is open, as menus do, so a click elsewhere or Escape
// closes it (the toolkit's popup behaviour). It shows the menu's own view host.
class MenuPopup : public QWidget {
public:
    // `shaped`: cut to the menu's rounded box, for a screen without a compositing manager
    // (where the transparent corners would show as black). `closed` is told once it hides.
    MenuPopup(PanelMenu& menu, QPoint topLeft, bool shaped, std::function<void()> closed);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    HostingView view_;
    ui::HostAccessibility accessibility_; // its rows, found by a screen reader as it shows
    std::function<void()> closed_;
};

} // namespace tovrinel
