#pragma once

#include "ui/access/AccessibleSnapshot.h"

#include <QAccessibleActionInterface>
#include <QAccessibleInterface>

#include <cstdint>

namespace tovrinel::ui {

class HostAccessibility;

// One element of a view tree, found by its place in the tree, so it stays the same element
// across the trees built as the model changes; invalid once its place holds no element.
class ElementInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ElementInterface(HostAccessibility& access, std::uint64_t identity) : access_(access), identity_(identity) {}

    bool isValid() const override { return item() != nullptr; }
    QObject* object() const override { return nullptr; }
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
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    QString localizedActionName(const QString& name) const override;
    QString localizedActionDescription(const QString& name) const override { return localizedActionName(name); }
    void doAction(const QString& name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    std::uint64_t identity() const { return identity_; }

private:
    const AccessibleSnapshot::Item* item() const;

    HostAccessibility& access_;
    std::uint64_t identity_;
};

} // namespace tovrinel::ui
