/*
 * Answers Qt's questions about one element by looking it up afresh in the host's current snapshot.
 * Nothing but the identity is kept between calls, so the answers follow the model as the tree is
 * rebuilt. When the identity is no longer there, the methods fall back to null, zero, -1 or empty
 * values. Actions come from HostAccessibility, which adds the context menu's to the element's own.
 */
#include "ui/access/ElementInterface.h"

#include "ui/access/ChildLookup.h"
#include "ui/access/HostAccessibility.h"

namespace tovrinel::ui {

// The pointer leads into the snapshot's own list, so it is good for the current call and must not
// be stored. The search is linear, and it is repeated by each method that calls this.
const AccessibleSnapshot::Item* ElementInterface::item() const
{
    const AccessibleSnapshot& snapshot = access_.snapshot();
    const int index = snapshot.indexOf(identity_);
    return index < 0 ? nullptr : &snapshot.items()[std::size_t(index)];
}

QWindow* ElementInterface::window() const { return access_.surface().window ? access_.surface().window() : nullptr; }

QAccessibleInterface* ElementInterface::childAt(int x, int y) const
{
    const auto* found = item();
    return found ? ChildLookup::at(access_, found->children, x, y) : nullptr;
}

QAccessibleInterface* ElementInterface::parent() const
{
    const auto* found = item();
    if (!found)
        return nullptr;
    // A top-level element has -1 for its parent, which stands for the surface's interface and not
    // for an item.
    return found->parent < 0 ? access_.root() : access_.itemInterface(found->parent);
}

QAccessibleInterface* ElementInterface::child(int index) const
{
    const auto* found = item();
    return found ? ChildLookup::child(access_, found->children, index) : nullptr;
}

int ElementInterface::childCount() const
{
    const auto* found = item();
    return found ? int(found->children.size()) : 0;
}

int ElementInterface::indexOfChild(const QAccessibleInterface* child) const
{
    const auto* found = item();
    return found ? ChildLookup::indexOf(access_, found->children, child) : -1;
}

QString ElementInterface::text(QAccessible::Text type) const
{
    const auto* found = item();
    if (!found)
        return {};
    switch (type) {
    case QAccessible::Name:
        return found->element.name;
    case QAccessible::Description:
        return found->element.description;
    default:
        return {};
    }
}

QRect ElementInterface::rect() const
{
    const auto* found = item();
    return found ? access_.screenRect(found->frame) : QRect();
}

QAccessible::Role ElementInterface::role() const
{
    const auto* found = item();
    return found ? found->element.role : QAccessible::NoRole;
}

QAccessible::State ElementInterface::state() const
{
    QAccessible::State state;
    const auto* found = item();
    // A screen reader may still hold this interface after the element has gone, so it is then
    // reported as invisible.
    if (!found) {
        state.invisible = true;
        return state;
    }
    state.selectable = found->element.selectable;
    state.selected = found->element.selected;
    return state;
}

void* ElementInterface::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: with two base classes the action part lies at another address than the
    // object, and Qt reads the returned void pointer as a QAccessibleActionInterface.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList ElementInterface::actionNames() const
{
    QStringList names;
    if (const auto* found = item()) {
        for (const AccessibleAction& action : access_.actions(*found))
            names << action.name;
    }
    return names;
}

QString ElementInterface::localizedActionName(const QString& name) const
{
    // The first action of that name wins here and in doAction(), so an element's own action comes
    // before the context menu's if both use the same name.
    if (const auto* found = item()) {
        for (const AccessibleAction& action : access_.actions(*found))
            if (action.name == name)
                return action.title;
    }
    return {};
}

void ElementInterface::doAction(const QString& name)
{
    const auto* found = item();
    if (!found)
        return;
    // A copy: the action may change the model, and so the tree the item lives in.
    for (AccessibleAction action : access_.actions(*found)) {
        // An action without a function is passed over, and the search goes on to a later one of
        // the same name. After run() the method returns at once, since `found` may point into a
        // tree that has been replaced.
        if (action.name == name && action.run) {
            action.run();
            return;
        }
    }
}

} // namespace tovrinel::ui
