#pragma once

#include "ui/input/MenuItem.h"
#include "ui/node/Modifier.h"

#include <vector>

namespace tovrinel::ui {

// The items a secondary click within the content's pointer-sensitive area offers.
class ContextMenu : public Modifier {
public:
    ContextMenu(View content, std::vector<MenuItem> items) : Modifier(std::move(content)), items_(std::move(items)) {}

    const std::vector<MenuItem>& items() const { return items_; }

private:
    std::vector<MenuItem> items_;
};

} // namespace tovrinel::ui
