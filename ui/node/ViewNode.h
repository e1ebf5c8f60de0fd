#pragma once

#include "ui/node/LayoutContext.h"
#include "ui/node/LayoutNode.h"
#include "ui/node/ProposedSize.h"
#include "ui/node/PaintContext.h"

#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>

#include <memory>
#include <typeinfo>
#include <vector>

namespace tovrinel::ui {

class View;

// The views under a point that take pointer input there, innermost first.
using HitPath = std::vector<const LayoutNode*>;

// One kind of view. A tree of them is built anew from the model when what it shows changes
// and never modified (a motion's values are read as it paints); layout results live in LayoutNode, and whatever is worth keeping between frames
// in the host's RenderCaches. Layout is two passes: in the measure pass a parent proposes a
// size and the child answers with the size it chooses (sizeThatFits, asked through the
// context so each proposal is answered once); in the place pass the parent, having chosen
// its own frame, gives each child its frame (placeChildren), and each child does the same
// for its own children.
class ViewNode : public std::enable_shared_from_this<ViewNode> {
public:
    virtual ~ViewNode() = default;

    // Measure pass: the size this view takes when offered `proposal`.
    virtual QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const = 0;

    // Place pass: `node.frame` is set; add the children's nodes and place them in turn.
    virtual void placeChildren(LayoutNode& node, const LayoutContext& context) const;

    // Paint pass: draw the view and its children. The painter's clip and transform are the
    // caller's and stay so on return.
    virtual void paint(const PaintContext& context, const LayoutNode& node) const;

    // Paint pass at a group opacity: draws the view as one picture faded by `opacity` (below
    // 1), as a layer of its drawing composited at that opacity would show it. The default is
    // for views that only draw their children; a view that draws anything itself overrides
    // both this and paint.
    virtual void paintFaded(const PaintContext& context, const LayoutNode& node, double opacity) const;

    // Where the view draws, in the coordinates it paints in (for offscreen effects).
    virtual QRectF paintBounds(const LayoutNode& node) const;

    // Hit test: whether `point` (in this view's coordinates) takes pointer input here. If so
    // the views hit inside it come first in `path`, then this one.
    virtual bool hitTest(const LayoutNode& node, QPointF point, HitPath& path) const;

    // Adds the area that takes pointer input, mapped by `toRoot`, rounded outwards.
    virtual void addPointerSensitiveArea(const LayoutNode& node, const QTransform& toRoot, QRegion& region) const;

    // The transform from this view's coordinates to its children's drawing (render time only).
    virtual QTransform childTransform(const LayoutNode& node) const;

    // Whether the view's own drawing, its children's aside, laid out as `now`, is that of
    // `before` laid out as `was` (the view at its place in the tree built before a change), in
    // the same environment: where it is, the change need not be painted again there. The
    // default is for views that draw nothing but their children, wherever their frame is; a
    // view that draws anything itself, or moves its children's drawing, overrides it.
    virtual bool drawsLike(const ViewNode& before, const LayoutNode& was, const LayoutNode& now) const
    {
        (void)was, (void)now;
        return typeid(before) == typeid(*this);
    }
    // Whether its own drawing follows its children's pixels beyond where they draw (a blurred
    // copy of them): a change anywhere inside it then changes all of it.
    virtual bool drawsFromChildren() const { return false; }

    // Whether the view is there at all: an absent one takes no room and no spacing in a stack.
    virtual bool isEmpty() const { return false; }

    // On which axes the size the view chooses can depend on what it is offered; a view that
    // chooses the same whatever the offer on an axis is measured once for every offer there.
    struct Dependence {
        bool width = true;
        bool height = true;
    };
    Dependence dependence() const { return dependence_; }

protected:
    // Set once by a view's constructor, from its kind and its children's.
    Dependence dependence_;

    // The common pieces for subclasses.
    static void placeChild(LayoutNode& node, const View& child, const QRectF& frame, const LayoutContext& context);
    void paintChildren(const PaintContext& context, const LayoutNode& node) const;
    // The children as one picture at the opacity. Where no two of them touch the same device
    // pixel, fading each on its own gives the same pixels, and the faint drawing goes
    // straight onto the painter; otherwise they are drawn opaque into one layer first.
    void paintChildrenFaded(const PaintContext& context, const LayoutNode& node, double opacity) const;
    // The view's own drawing as one picture at the opacity, through a layer.
    void paintInFadedLayer(const PaintContext& context, const LayoutNode& node, double opacity) const;
    // For a view that draws one thing which cannot overlap itself (a filled outline, one
    // picture): its pixels at the painter's opacity are those of the faded group.
    void paintAtOpacity(const PaintContext& context, const LayoutNode& node, double opacity) const;
    bool hitTestChildren(const LayoutNode& node, QPointF point, HitPath& path) const;
    // `before` as a view of this one's kind, or null when it is of another.
    template <class Kind>
    static const Kind* sameKind(const ViewNode& before, const Kind& now)
    {
        return typeid(before) == typeid(now) ? static_cast<const Kind*>(&before) : nullptr;
    }
};

} // namespace tovrinel::ui
