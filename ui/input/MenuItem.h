#pragma once

#include <QString>

#include <functional>

namespace tovrinel::ui {

// A title paired with the callback that goes with it.
struct MenuItem {
    QString title;
    std::function<void()> action;
};

} // namespace tovrinel::ui
