#pragma once

#include "ui/access/AccessibleElement.h"
#include "ui/input/MenuItem.h"
#include "ui/layout/Alignment.h"
#include "ui/layout/EdgeInsets.h"
#include "ui/layout/FrameBounds.h"
#include "ui/paint/ContentMode.h"
#include "ui/text/Font.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovrinel::ui {

class Shape;
class ViewNode;

// A view: an immutable value describing part of the picture and how it takes input. Each
// modifier returns a new view that wraps this one, so a tree reads from the inside out.
// Copies share the same description.
class View {
public:
    // The empty view: takes no room, draws nothing and takes no input. Stands in for a view
    // that is absent under some condition, so the views after it keep their places.
    View();
    explicit View(std::shared_ptr<const ViewNode> node);

    const ViewNode& node() const { return *node_; }

    // Layout.
    // Offers the content exactly the given size on each given axis (the offered size on the
    // others), takes that size itself and places the content inside by the alignment.
    View frame(std::optional<double> width, std::optional<double> height, Alignment alignment = Alignment::center) const;
    // Takes the size offered, kept within the bounds, and places the content inside.
    View frame(FrameBounds bounds, Alignment alignment = Alignment::center) const;
    View padding(EdgeInsets insets) const;
    View padding(double amount) const { return padding(EdgeInsets::all(amount)); }
    // Content drawn in front of (overlay) or behind (background) this view, offered this
    // view's size and placed by the alignment; the size stays this view's.
    View overlay(View content, Alignment alignment = Alignment::center) const;
    View background(View content, Alignment alignment = Alignment::center) const;

    // Drawing.
    View opacity(double value) const;
    // The same with the value read at each paint: a tree kept while it fades.
    View opacity(std::function<double()> value) const;
    // Scales the drawing about the anchor at render time; layout and frames are unchanged.
    View scaleEffect(double x, double y, UnitPoint anchor = UnitPoint::center) const;
    // The same with the factors read at each paint: a tree kept while it moves.
    View scaleEffect(std::function<QSizeF()> scale, UnitPoint anchor = UnitPoint::center) const;
    // Drawn once into a picture at the device's pixels and composited from it at every paint
    // (scaled, moved, faded) until the tree or the device pixel ratio changes: for content
    // that stays the same while it moves.
    View retained() const;
    // The same for content the tree scales as it moves: drawn at the size class of the scale
    // and resampled only by what is left, so thin lines survive shrinking.
    View retainedAcrossScales() const;
    // A blurred copy of the drawing in the colour, offset, drawn behind it.
    View shadow(QColor color, double radius, double x = 0, double y = 0) const;
    // Shows only what is drawn inside the shape fitted to the view's frame, antialiased.
    View clipShape(const Shape& shape) const;

    // Environment, for everything inside this view that does not set its own.
    View font(Font font) const;
    View foregroundStyle(QColor color) const;
    View lineLimit(std::optional<int> lines) const;
    View minimumScaleFactor(double factor) const;

    // Input.
    View allowsHitTesting(bool enabled) const;
    // The part of the bounds that takes pointer input, whatever is drawn there.
    View contentShape(const Shape& shape) const;
    // Told true when the pointer enters the pointer-sensitive area, false when it leaves.
    View onHover(std::function<void(bool)> handler) const;
    // A primary click released within the pointer-sensitive area where it was pressed.
    View onTap(std::function<void()> action) const;
    // The same, told where the click was released, in this view's own coordinates.
    View onTapAt(std::function<void(QPointF)> action) const;
    // Told how far the wheel turned over the pointer-sensitive area (see ScrollHandler).
    View onScroll(std::function<void(double)> handler) const;
    // A secondary click within the pointer-sensitive area opens a menu of the items.
    View contextMenu(std::vector<MenuItem> items) const;

    // Accessibility: the content is this element to a screen reader; the elements inside it
    // are its children.
    View accessibility(AccessibleElement element) const;

private:
    std::shared_ptr<const ViewNode> node_;
};

// Children drawn back to front, each placed by the alignment; as large as the largest child.
View layeredStack(Alignment alignment, std::vector<View> layers);

// A colour filling the area offered to it. A fully transparent one takes no pointer input.
View color(QColor color);

// Children top to bottom, aligned across by `alignment`, `spacing` apart.
View vstack(HorizontalAlignment alignment, double spacing, std::vector<View> children);
// Children leading to trailing, aligned across by `alignment`, `spacing` apart.
View hstack(VerticalAlignment alignment, double spacing, std::vector<View> children);
// The room a stack's other children leave, never less than `minLength`.
View spacer(double minLength = 0);

// A text in the environment's font, foreground style, line limit and scale factor.
View text(QString text);
// A symbol of the icon font by name, at the environment's font size and weight.
View symbolImage(const QString& name);
// A resizable picture; `key` stands for its content (the same key, the same pixels).
View image(QImage image, std::uint64_t key, ContentMode mode);

// A plain-style button: its label alone, and a primary click on it runs the action.
View button(View label, std::function<void()> action);

} // namespace tovrinel::ui
