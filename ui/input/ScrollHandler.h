#pragma once

#include "ui/node/Modifier.h"

#include <functional>

namespace tovrinel::ui {

// Told how far the wheel over the content's pointer-sensitive area turned: in eighths of a
// degree, 120 for one notch, positive away from the user. A touchpad tells smaller amounts.
class ScrollHandler : public Modifier {
public:
    ScrollHandler(View content, std::function<void(double)> handler) : Modifier(std::move(content)), handler_(std::move(handler)) {}

    const std::function<void(double)>& handler() const { return handler_; }

private:
    std::function<void(double)> handler_;
};

} // namespace tovrinel::ui
