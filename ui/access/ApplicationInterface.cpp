/*
 * Appends the surfaces without a window to the children Qt lists for the application. The three
 * methods share one numbering, Qt's windows first and then windowless() in its own order, and must
 * change together.
 */
#include "ui/access/ApplicationInterface.h"

#include "ui/access/HostAccessibility.h"

#include <algorithm>

namespace tovrinel::ui {

int ApplicationInterface::childCount() const
{
    return QAccessibleApplication::childCount() + int(HostAccessibility::windowless().size());
}

QAccessibleInterface* ApplicationInterface::child(int index) const
{
    const int windows = QAccessibleApplication::childCount();
    // With 2 windows and 2 surfaces, index 3 is surfaces[1] and index 4 gives null. A negative
    // index goes to Qt's own method.
    if (index < windows)
        return QAccessibleApplication::child(index);
    const auto surfaces = HostAccessibility::windowless();
    return index - windows < int(surfaces.size()) ? surfaces[std::size_t(index - windows)]->root() : nullptr;
}

int ApplicationInterface::indexOfChild(const QAccessibleInterface* child) const
{
    if (const int window = QAccessibleApplication::indexOfChild(child); window >= 0)
        return window;
    const auto surfaces = HostAccessibility::windowless();
    const auto found = std::find_if(surfaces.begin(), surfaces.end(), [child](const HostAccessibility* access) { return access->root() == child; });
    return found == surfaces.end() ? -1 : QAccessibleApplication::childCount() + int(found - surfaces.begin());
}

} // namespace tovrinel::ui
