#pragma once

#include "ui/node/Modifier.h"

#include <functional>

namespace tovrinel::ui {

// Runs the action on a primary click within the content's pointer-sensitive area.
class TapHandler : public Modifier {
public:
    TapHandler(View content, std::function<void()> action) : Modifier(std::move(content)), action_(std::move(action)) {}

    const std::function<void()>& action() const { return action_; }

private:
    std::function<void()> action_;
};

} // namespace tovrinel::ui
