#pragma once

#include "ui/node/Modifier.h"

#include <QPointF>

#include <functional>

namespace tovrinel::ui {

// Runs the action on a primary click within the content's pointer-sensitive area; a located
// action is told where the click was released, in the content's own coordinates.
class TapHandler : public Modifier {
public:
    using LocatedAction = std::function<void(QPointF)>;

    TapHandler(View content, std::function<void()> action)
        : Modifier(std::move(content))
        , action_(action ? LocatedAction([action = std::move(action)](QPointF) { action(); }) : LocatedAction())
    {
    }
    TapHandler(View content, LocatedAction action) : Modifier(std::move(content)), action_(std::move(action)) {}

    const LocatedAction& action() const { return action_; }

private:
    LocatedAction action_;
};

} // namespace tovrinel::ui
