#pragma once

#include "ui/node/Modifier.h"

#include <functional>

namespace tovrinel::ui {

// Told true when the pointer enters the content's pointer-sensitive area and false when it
// leaves it. The host decides when that happens (HostingView).
class HoverHandler : public Modifier {
public:
    HoverHandler(View content, std::function<void(bool)> handler) : Modifier(std::move(content)), handler_(std::move(handler)) {}

    const std::function<void(bool)>& handler() const { return handler_; }

private:
    std::function<void(bool)> handler_;
};

} // namespace tovrinel::ui
