#pragma once

#include <QWidget>

namespace tovrinel {

// The island's top-level window on X11: borderless, transparent, never focused, and out of
// every window manager's hands (see X11PanelWindow). It stays on screen for the life of the
// process: a close request from the window system (a pager's or a tool's, since no manager
// frames it) is refused, and the menu's quit is the way to end the island.
class PanelWidget : public QWidget {
public:
    explicit PanelWidget(QSize size);

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace tovrinel
