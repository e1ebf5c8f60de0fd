#pragma once

#include "ui/node/Modifier.h"

#include <functional>

namespace tovrinel::ui {

// Changes the environment for everything inside the content: a font, a foreground style,
// a line limit or a minimum scale factor set on an ancestor and read below it.
class EnvironmentModifier : public Modifier {
public:
    using Change = std::function<void(Environment&)>;

    EnvironmentModifier(View content, Change change) : Modifier(std::move(content)), change_(std::move(change)) {}

    QSizeF sizeThatFits(ProposedSize proposal, const LayoutContext& context) const override
    {
        return inner(context).measure(content(), proposal);
    }
    void placeChildren(LayoutNode& node, const LayoutContext& context) const override
    {
        placeChild(node, content(), node.frame, inner(context));
    }

private:
    LayoutContext inner(const LayoutContext& context) const
    {
        Environment environment = context.environment();
        change_(environment);
        return context.with(std::move(environment));
    }

    Change change_;
};

} // namespace tovrinel::ui
