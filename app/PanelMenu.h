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

// A context menu drawn inside the panel, for surfaces that cannot open a menu window of the
// toolkit: a dark rounded box of one row per item at the point of the click, kept inside the
// canvas. The row under the pointer is lit; a click on a row closes the menu and runs its
// item.
class PanelMenu {
public:
    explicit PanelMenu(std::function<void()> needsDisplay);

    void open(std::vector<ui::MenuItem> items, QPointF at, QSizeF canvas);
    void close();
    bool isOpen() const { return host_ && open_; }

    // Canvas coordinates; empty while closed.
    QRectF frame() const { return isOpen() ? frame_ : QRectF(); }
    QRegion region() const { return frame().toAlignedRect(); }

    void paint(QPainter& painter);
    // The pointer in canvas coordinates.
    void pointerMoved(std::optional<QPointF> at);
    void primaryPressed(QPointF at);
    void primaryReleased(QPointF at);

    static constexpr double width = 168;
    static constexpr double rowHeight = 26;
    static constexpr double inset = 4;

private:
    ui::View body() const;
    std::optional<QPointF> local(std::optional<QPointF> at) const;

    std::function<void()> needsDisplay_;
    std::vector<ui::MenuItem> items_;
    std::unique_ptr<ui::ViewHost> host_;
    QRectF frame_;
    std::optional<std::size_t> lit_;
    bool open_ = false;
};

} // namespace tovrinel
