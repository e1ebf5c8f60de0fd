#pragma once

#include "ui/access/HostAccessibility.h"

#include <QAccessibleInterface>

#include <vector>

namespace tovrinel::ui::ChildLookup {

// The navigation that the surface and each element share, over the indices of their
// children in the snapshot.
QAccessibleInterface* child(HostAccessibility& access, const std::vector<int>& children, int index);
int indexOf(const HostAccessibility& access, const std::vector<int>& children, const QAccessibleInterface* child);
// The child under the point on screen, if any.
QAccessibleInterface* at(HostAccessibility& access, const std::vector<int>& children, int x, int y);

} // namespace tovrinel::ui::ChildLookup
