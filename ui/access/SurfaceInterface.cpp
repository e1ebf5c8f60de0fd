/*
 * Presents the surface itself as the parent of the outermost elements. Its answers are read from
 * HostAccessibility on each call, and child navigation goes through ChildLookup with the
 * snapshot's topLevel list.
 */
#include "ui/access/SurfaceInterface.h"

#include "ui/access/ChildLookup.h"
#include "ui/access/HostAccessibility.h"

namespace tovrinel::ui {

QObject* SurfaceInterface::object() const { return access_.surface().object; }

QWindow* SurfaceInterface::window() const { return access_.surface().window ? access_.surface().window() : nullptr; }

QAccessibleInterface* SurfaceInterface::childAt(int x, int y) const { return ChildLookup::at(access_, access_.snapshot().topLevel(), x, y); }

// Null, when the surface has no parent function, makes it the top of its tree.
QAccessibleInterface* SurfaceInterface::parent() const { return access_.surface().parent ? access_.surface().parent() : nullptr; }

QAccessibleInterface* SurfaceInterface::child(int index) const { return ChildLookup::child(access_, access_.snapshot().topLevel(), index); }

int SurfaceInterface::childCount() const { return int(access_.snapshot().topLevel().size()); }

int SurfaceInterface::indexOfChild(const QAccessibleInterface* child) const
{
    return ChildLookup::indexOf(access_, access_.snapshot().topLevel(), child);
}

QString SurfaceInterface::text(QAccessible::Text) const { return {}; }

QRect SurfaceInterface::rect() const
{
    // The area is the union of the element frames, nested ones included, and not the size of the
    // canvas. It is moved to the screen once, after the union; with no elements it is an empty
    // rectangle at the origin.
    QRectF canvas;
    for (const auto& item : access_.snapshot().items())
        canvas |= item.frame;
    return access_.screenRect(canvas);
}

QAccessible::Role SurfaceInterface::role() const { return QAccessible::Client; }

QAccessible::State SurfaceInterface::state() const { return {}; }

} // namespace tovrinel::ui
