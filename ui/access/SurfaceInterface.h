#pragma once

#include <QAccessibleInterface>

namespace tovrinel::ui {

class HostAccessibility;

// The surface that shows a view tree (a widget, or a Wayland layer surface through the
// application's object), whose children are the tree's outermost elements.
class SurfaceInterface : public QAccessibleInterface {
public:
    explicit SurfaceInterface(HostAccessibility& access) : access_(access) {}

    bool isValid() const override { return true; }
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

private:
    HostAccessibility& access_;
};

} // namespace tovrinel::ui
