/*
 * Connects a ViewHost to Qt's accessibility. Living instances stand in one list, which the factory
 * searches when Qt asks for an object's interface; element interfaces are made on demand and
 * registered with Qt under ids kept in elements_. After a rebuild, treeRebuilt() queues
 * announceChanges(), which compares the current snapshot with announced_, the state last told, and
 * sends events for the differences. The list, the factory and the registered interfaces refer to
 * the instance, so the destructor has to undo all three.
 */
#include "ui/access/HostAccessibility.h"

#include "ui/access/ApplicationInterface.h"
#include "ui/access/ElementInterface.h"
#include "ui/access/SurfaceInterface.h"
#include "ui/host/ViewHost.h"

#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace tovrinel::ui {

namespace {
// The hosts by the object of their surface, for Qt's factory, which is a plain function.
std::vector<HostAccessibility*>& hosts()
{
    static std::vector<HostAccessibility*> all;
    return all;
}

// Null for an object that belongs to no surface leaves it to Qt's other factories.
QAccessibleInterface* surfaceFactory(const QString&, QObject* object)
{
    if (object && object == QCoreApplication::instance())
        return HostAccessibility::windowless().empty() ? nullptr : new ApplicationInterface;
    HostAccessibility* access = HostAccessibility::forObject(object);
    return access ? new SurfaceInterface(*access) : nullptr;
}
} // namespace

HostAccessibility::HostAccessibility(ViewHost& host, Surface surface)
    : host_(host)
    , surface_(std::move(surface))
{
    // Tested before this instance joins the list, so the factory is installed once, by the first
    // one; the destructor removes it with the last.
    if (hosts().empty())
        QAccessible::installFactory(surfaceFactory);
    // Has to come before the queries below, because they may call the factory, which looks for
    // this instance in the list.
    hosts().push_back(this);
    host_.onRebuilt([this] { treeRebuilt(); });
    // Qt may have made the object's plain interface already (its window was shown first):
    // dropped, the next question goes to the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(surface_.object); made && !dynamic_cast<SurfaceInterface*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // The same for the application's, where the surface hangs from it.
    if (!surface_.window) {
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
        if (application && !dynamic_cast<ApplicationInterface*>(application))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(application));
    }
}

HostAccessibility::~HostAccessibility()
{
    // The callback captures `this`, so it is replaced by an empty one before the rest is taken
    // down.
    host_.onRebuilt({});
    // The element interfaces hold a reference to this instance and are owned by Qt, so they would
    // otherwise be left with a dangling one.
    for (const auto& [identity, id] : elements_)
        QAccessible::deleteAccessibleInterface(id);
    // Leaving the list comes before the query at the end; forObject() then no longer finds this
    // instance, and no new SurfaceInterface is made for it.
    auto& all = hosts();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (all.empty())
        QAccessible::removeFactory(surfaceFactory);
    // The surface's interface reads this; its object may outlive it.
    if (QAccessibleInterface* surface = QAccessible::queryAccessibleInterface(surface_.object); dynamic_cast<SurfaceInterface*>(surface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(surface));
}

HostAccessibility* HostAccessibility::forObject(QObject* object)
{
    for (HostAccessibility* access : hosts()) {
        if (object && access->surface_.object == object)
            return access;
    }
    return nullptr;
}

std::vector<HostAccessibility*> HostAccessibility::windowless()
{
    std::vector<HostAccessibility*> found;
    std::copy_if(hosts().begin(), hosts().end(), std::back_inserter(found), [](const HostAccessibility* access) { return !access->surface_.window; });
    return found;
}

const AccessibleSnapshot& HostAccessibility::snapshot() const { return host_.accessibleSnapshot(); }

QAccessibleInterface* HostAccessibility::root() const { return QAccessible::queryAccessibleInterface(surface_.object); }

QAccessibleInterface* HostAccessibility::element(std::uint64_t identity)
{
    if (const auto found = elements_.find(identity); found != elements_.end())
        return QAccessible::accessibleInterface(found->second);
    // Registering hands the interface to Qt, which owns it from then on; the id is what later
    // finds or deletes it. A second call with the same identity returns the same interface.
    auto* made = new ElementInterface(*this, identity);
    elements_.emplace(identity, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface* HostAccessibility::itemInterface(int index)
{
    const auto& items = snapshot().items();
    if (index < 0 || std::size_t(index) >= items.size())
        return nullptr;
    return element(items[std::size_t(index)].identity);
}

QRect HostAccessibility::screenRect(const QRectF& canvasRect) const
{
    // Without an origin function the canvas is taken to start at (0, 0). Rounding goes outwards: a
    // frame at (0.5, 1) of 10 by 10 with origin (100, 200) becomes (100, 201) of 11 by 10.
    const QPointF origin = surface_.origin ? surface_.origin() : QPointF();
    return canvasRect.translated(origin).toAlignedRect();
}

std::vector<AccessibleAction> HostAccessibility::actions(const AccessibleSnapshot::Item& item) const
{
    std::vector<AccessibleAction> all = item.element.actions;
    // The menu action is offered when there is both a title and a way to open the menu. Its
    // function captures copies, so it does not depend on the item; a frame at (10, 20) of 100 by
    // 40 opens the menu at (60, 40).
    if (!item.element.menuTitle.isEmpty() && surface_.showMenu)
        all.push_back({ QAccessibleActionInterface::showMenuAction(), item.element.menuTitle,
            [show = surface_.showMenu, at = item.frame.center()] { show(at); } });
    return all;
}

void HostAccessibility::treeRebuilt()
{
    if (!served_) {
        if (!surface_.served || !surface_.served())
            return;
        // What the screen reader first reads is what is there: only what changes after it.
        served_ = true;
        announced_ = snapshot().items();
        return;
    }
    // Several rebuilds of one turn of the event loop make one announcement.
    if (announcementQueued_)
        return;
    // The flag is cleared before announceChanges() runs, so a rebuild during the announcement
    // queues another one.
    announcementQueued_ = true;
    QTimer::singleShot(0, &context_, [this] {
        announcementQueued_ = false;
        announceChanges();
    });
}

void HostAccessibility::announceChanges()
{
    const std::vector<AccessibleSnapshot::Item>& now = snapshot().items();
    for (const AccessibleSnapshot::Item& item : now) {
        const auto before = std::find_if(announced_.begin(), announced_.end(), [&](const auto& old) { return old.identity == item.identity; });
        QAccessibleInterface* iface = element(item.identity);
        // An element that was not there before gets the creation event alone, as there is no old
        // state to compare it with.
        if (before == announced_.end()) {
            QAccessibleEvent created(iface, QAccessible::ObjectCreated);
            QAccessible::updateAccessibility(&created);
            continue;
        }
        if (before->element.name != item.element.name) {
            QAccessibleEvent named(iface, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&named);
        }
        if (before->element.description != item.element.description) {
            QAccessibleEvent described(iface, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&described);
        }
        if (before->element.selected != item.element.selected || before->element.role != item.element.role) {
            // The event takes the states that differ, not their new values: `selected` is set here
            // when an element is deselected too. The new value is read from the interface's
            // state().
            QAccessible::State changed;
            changed.selected = before->element.selected != item.element.selected;
            changed.expanded = before->element.role != item.element.role;
            QAccessibleStateChangeEvent stateChanged(iface, changed);
            QAccessible::updateAccessibility(&stateChanged);
        }
    }
    // Interfaces of places that hold no element any more are dropped.
    for (auto it = elements_.begin(); it != elements_.end();) {
        // The loop above has called element() for the present items, so what is left over in
        // elements_ belongs to identities that have gone.
        const bool gone = std::none_of(now.begin(), now.end(), [&](const auto& item) { return item.identity == it->first; });
        if (gone) {
            QAccessible::deleteAccessibleInterface(it->second);
            it = elements_.erase(it);
        } else {
            ++it;
        }
    }
    // A copy, so that the next comparison still has these values once the host has moved on to
    // another tree.
    announced_ = now;
}

} // namespace tovrinel::ui
