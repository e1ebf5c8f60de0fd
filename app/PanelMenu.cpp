/*
 * Keeps the items, frame and lit row of one menu and draws them through a view host of its own.
 * open() fixes the frame in canvas coordinates and makes the host, which gets its rows from
 * body(). Pointer events arrive in canvas coordinates and are shifted to the frame's origin before
 * the host sees them. A row's handlers come back here to change the lit row or close the menu.
 */
#include "app/PanelMenu.h"

#include "ui/paint/Shape.h"

#include <QAccessibleActionInterface>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace tovrinel {

using ui::Alignment;
using ui::Shape;

PanelMenu::PanelMenu(std::function<void()> changed)
    : changed_(std::move(changed))
{
}

void PanelMenu::open(std::vector<ui::MenuItem> items, QPointF at, QSizeF canvas)
{
    items_ = std::move(items);
    // An index left from the previous menu would light a row of this one.
    lit_.reset();
    // Three items give 3 * 26 + 2 * 4 = 86 in height; the width is fixed.
    const QSizeF size(width, rowHeight * double(items_.size()) + 2 * inset);
    // Below and right of the click where it fits, pushed back inside the canvas where not.
    const double x = std::clamp(at.x(), 0.0, std::max(0.0, canvas.width() - size.width()));
    // Two rows are 60 high, so on a canvas 200 high a click at 180 puts the top at 140. The inner
    // max keeps the upper bound from going below 0, which std::clamp forbids; a menu taller than
    // the canvas starts at 0.
    const double y = std::clamp(at.y(), 0.0, std::max(0.0, canvas.height() - size.height()));
    frame_ = QRectF(QPointF(x, y), size);
    // A menu opened from a handler of the old one must not take its host from under it.
    host_ = std::make_unique<ui::ViewHost>([this] { return body(); }, size,
        ui::ViewHost::Owner { .needsDisplay = changed_, .needsRebuild = {}, .pointerSensitiveRegionChanged = {} });
    // Set before changed_ runs, so that isOpen() and frame() already answer for the new menu
    // there.
    open_ = true;
    if (changed_)
        changed_();
}

void PanelMenu::close()
{
    if (!open_)
        return;
    open_ = false; // the host stays until the next menu: a row's click may still be on its stack
    if (changed_)
        changed_();
}

ui::View PanelMenu::body() const
{
    std::vector<ui::View> rows;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const bool lit = lit_ == i;
        const ui::View label = ui::text(items_[i].title)
                                   .lineLimit(1)
                                   .padding(ui::EdgeInsets { 0, 10, 0, 10 })
                                   .frame(ui::FrameBounds { .maxWidth = std::numeric_limits<double>::infinity() }, Alignment::leading)
                                   .frame(std::nullopt, rowHeight)
                                   .background(Shape::roundedRectangle(5).fill(lit ? QColor(0x2f, 0x6f, 0xeb) : QColor(Qt::transparent)))
                                   .contentShape(Shape::rectangle());
        // Shared by the click and the accessible press action. The menu is already closed, and
        // changed_ told, when the action runs.
        const auto run = [this, action = items_[i].action] {
            const_cast<PanelMenu*>(this)->close();
            if (action)
                action();
        };
        rows.push_back(ui::button(label, run)
                           .accessibility({
                               .role = QAccessible::MenuItem,
                               .name = items_[i].title,
                               .actions = { { QAccessibleActionInterface::pressAction(), items_[i].title, run } },
                           })
                           .onHover([this, i](bool inside) {
            auto* self = const_cast<PanelMenu*>(this);
            // Moving from row 0 to row 1 may report the entry before the exit; the exit of row 0
            // then finds lit_ at 1 and leaves it alone.
            if (inside)
                self->lit_ = i;
            else if (self->lit_ == i)
                self->lit_.reset();
            // The fill colour is fixed when body() builds the row, so a new lit_ shows only after
            // a rebuild.
            self->host_->invalidate();
        }));
    }
    const Shape box = Shape::roundedRectangle(cornerRadius);
    return ui::vstack(ui::HorizontalAlignment::leading, 0, std::move(rows))
        .padding(inset)
        .frame(frame_.width(), frame_.height(), Alignment::top)
        .background(box.fill(QColor::fromRgbF(0.16f, 0.16f, 0.16f, 0.97f)).overlay(box.stroke(QColor::fromRgbF(1, 1, 1, 0.12f), 1)))
        .font(ui::Font::system(13))
        .foregroundStyle(Qt::white);
}

void PanelMenu::paint(QPainter& painter)
{
    if (!isOpen())
        return;
    painter.save();
    painter.translate(frame_.topLeft());
    host_->paintOver(painter); // the island beneath shows round its corners
    painter.restore();
}

std::optional<QPointF> PanelMenu::local(std::optional<QPointF> at) const
{
    // Outside the frame counts as no pointer at all, so the host is told it has left.
    if (!at || !frame_.contains(*at))
        return std::nullopt;
    return *at - frame_.topLeft();
}

void PanelMenu::pointerMoved(std::optional<QPointF> at)
{
    if (isOpen())
        host_->pointerMoved(local(at));
}

// Unlike a move, a press is not checked against the frame: one left of or above the menu reaches
// the host with negative coordinates.
void PanelMenu::primaryPressed(QPointF at)
{
    if (isOpen())
        host_->primaryPressed(at - frame_.topLeft());
}

void PanelMenu::primaryReleased(QPointF at)
{
    if (isOpen())
        host_->primaryReleased(at - frame_.topLeft());
}

} // namespace tovrinel
