#pragma once

#include "ui/node/View.h"
#include "ui/host/ViewHost.h"

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace tovrinel {

// The island's context menu, drawn like the island on every surface: a dark rounded box of
// one row per item at the point of the click, kept inside the panel (and so on screen). The
// row under the pointer is lit; a click on a row closes the menu and runs its item. A surface
// draws it over the panel or in a popup window of its own (host(), at frame()).
class PanelMenu {
public:
    // `changed`: opened, closed, or what it draws changed.
    explicit PanelMenu(std::function<void()> changed);

    void open(std::vector<ui::MenuItem> items, QPointF at, QSizeF canvas);
    void close();
    bool isOpen() const { return host_ && open_; }

    // What draws the open menu, at the origin of frame().
    ui::ViewHost& host() { return *host_; }
    // Canvas coordinates; empty while closed.
    QRectF frame() const { return isOpen() ? frame_ : QRectF(); }
    QRegion region() const { return frame().toAlignedRect(); }

    // Over the panel's picture, at frame().
    void paint(QPainter& painter);
    // The pointer in canvas coordinates.
    void pointerMoved(std::optional<QPointF> at);
    void primaryPressed(QPointF at);
    void primaryReleased(QPointF at);

    static constexpr double width = 168;
    static constexpr double rowHeight = 26;
    static constexpr double inset = 4;
    static constexpr double cornerRadius = 8;

private:
    ui::View body() const;
    std::optional<QPointF> local(std::optional<QPointF> at) const;

    std::function<void()> changed_;
    std::vector<ui::MenuItem> items_;
    std::unique_ptr<ui::ViewHost> host_;
    QRectF frame_;
    std::optional<std::size_t> lit_;
    bool open_ = false;
};

} // namespace tovrinel
