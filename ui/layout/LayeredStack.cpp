/*
 * Measures all layers against the same proposal, takes the largest width and the largest height
 * separately, and aligns each layer in the final frame.
 */
#include "ui/layout/LayeredStack.h"

#include <algorithm>

namespace tovrinel::ui {

LayeredStack::LayeredStack(Alignment alignment, std::vector<View> layers)
    : alignment_(alignment)
    , layers_(std::move(layers))
{
    dependence_ = { false, false };
    for (const View& layer : layers_) {
        dependence_.width |= layer.node().dependence().width;
        dependence_.height |= layer.node().dependence().height;
    }
}

QSizeF LayeredStack::sizeThatFits(ProposedSize proposal, const LayoutContext& context) const
{
    // Every layer is offered the whole proposal; the stack encloses them all.
    QSizeF size(0, 0);
    for (const View& layer : layers_) {
        const QSizeF s = context.measure(layer, proposal);
        // Layers of 100 by 20 and 40 by 60 give 100 by 60. With no layers the size stays zero.
        size = { std::max(size.width(), s.width()), std::max(size.height(), s.height()) };
    }
    return size;
}

void LayeredStack::placeChildren(LayoutNode& node, const LayoutContext& context) const
{
    node.children.reserve(layers_.size());
    for (const View& layer : layers_) {
        // Layers are offered the stack's final size here, not the original proposal, so a flexible
        // layer can fill it.
        const QSizeF size = context.measure(layer, ProposedSize::exactly(node.frame.size()));
        placeChild(node, layer, alignment_.place(size, node.frame), context);
    }
}

} // namespace tovrinel::ui
