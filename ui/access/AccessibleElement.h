#pragma once

#include <QAccessible>
#include <QString>

#include <functional>
#include <vector>

namespace tovrinel::ui {

// Something a screen reader can do with an element: `name` is the toolkit's own action name
// (QAccessibleActionInterface::pressAction(), showMenuAction()), `title` what the user hears.
struct AccessibleAction {
    QString name {};
    QString title;
    std::function<void()> run;
};

// What a view is to assistive technologies: its role, name, description and actions.
struct AccessibleElement {
    QAccessible::Role role = QAccessible::NoRole;
    QString name {};
    QString description {};
    // For page tabs: whether it is the selected one.
    bool selectable = false;
    bool selected = false;
    std::vector<AccessibleAction> actions {};
    // When not empty, the element also offers to open the context menu under it, so titled.
    QString menuTitle {};
};

} // namespace tovrinel::ui
